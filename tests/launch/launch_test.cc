/*
 * Runs RunLauncher on a test platform whose child process is simulated. The launcher takes a
 * folder from the FOLV string of the environment, changes to it, starts "/Cfvread" and goes back
 * to the starting folder. Where the return value is checked it is 0, even after a failure, so the
 * tests tell the outcomes apart by the printed text, the list of child commands and the current
 * folder. What holds only during the child is captured in on_child.
 */
#include "launch/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace fv::launch {
namespace {

using testing::TestPlatform;

class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() {
    std::filesystem::create_directories(t.Path("DOCSYS"));
    std::filesystem::create_directories(t.Path("WORK"));
    // The start folder differs from the installation folder, so both the change and the return can
    // be seen.
    t.platform().fs.ChangeDir("C:\\WORK");
    // Once RunLauncher returns, the folder has been changed back, so it is recorded while the
    // child runs. A test that sets its own on_child leaves dir_in_child empty.
    t.on_child = [this](const std::string&) { dir_in_child = t.platform().fs.CurrentDir(); };
  }

  // The environment as the test platform has it, with `before` in front and `after` behind.
  void SetEnvironment(const std::vector<std::string>& before,
                      const std::vector<std::string>& after) {
    std::vector<std::string> strings = before;
    for (const auto& s : t.env().Strings()) strings.push_back(s);
    for (const auto& s : after) strings.push_back(s);
    // The order of the strings is kept because the launcher's lookup depends on it: the first
    // match wins.
    t.env() = platform::Environment(strings);
  }

  TestPlatform t;
  std::string dir_in_child;
};

class LaunchCaseTest : public LaunchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LaunchCaseTest, RunsTheReaderInTheInstallationAndComesBack) {
  SetEnvironment({"OTHER=x"}, {GetParam()});
  EXPECT_EQ(RunLauncher(t.platform(), {}), 0);
  EXPECT_EQ(t.child_commands(), std::vector<std::string>{"/Cfvread"});
  // The folder reads the same for all parameters: "folv=c:\docsys" also ends in C:\DOCSYS.
  EXPECT_EQ(dir_in_child, "C:\\DOCSYS");
  EXPECT_EQ(t.platform().fs.CurrentDir(), "C:\\WORK");
  EXPECT_EQ(t.out(), "");
}

TEST_F(LaunchTest, NoMouseReachesTheReader) {
  SetEnvironment({}, {"FOLV=C:\\DOCSYS"});
  std::string mouse_in_child = "unset";
  t.on_child = [&](const std::string&) {
    mouse_in_child = t.platform().env.Get("FV_MOUSE").value_or("unset");
  };
  // The run without the flag comes first, before --no-mouse can have touched the environment. Its
  // "unset" equals the starting value, so the two child commands checked at the end are what show
  // that both children ran.
  EXPECT_EQ(RunLauncher(t.platform(), {}), 0);
  EXPECT_EQ(mouse_in_child, "unset");
  EXPECT_EQ(RunLauncher(t.platform(), {"--no-mouse"}), 0);
  EXPECT_EQ(mouse_in_child, "0");
  EXPECT_EQ(t.child_commands(), (std::vector<std::string>{"/Cfvread", "/Cfvread"}));
}

INSTANTIATE_TEST_SUITE_P(AnyCase, LaunchCaseTest,
                         ::testing::Values("FOLV=C:\\DOCSYS", "folv=c:\\docsys",
                                           "Folv=C:\\DocSys"));

TEST_F(LaunchTest, FirstStringHoldingFolvWinsEvenInAValue) {
  // PATH stands in front and has FOLV inside its value, so it is taken as the match; the valid
  // FOLV string behind it is not used.
  SetEnvironment({"PATH=C:\\DOS;C:\\FOLV"}, {"FOLV=C:\\DOCSYS"});
  EXPECT_EQ(RunLauncher(t.platform(), {}), 0);
  EXPECT_EQ(t.out(), "Path Not Found\nPATH=C:\\DOS;C:\\FOLV: no such folder\n");
  EXPECT_TRUE(t.child_commands().empty());
  EXPECT_EQ(t.platform().fs.CurrentDir(), "C:\\WORK");
}

TEST_F(LaunchTest, EmptyValueStartsTheReaderWhereTheUserIs) {
  SetEnvironment({}, {"FOLV="});
  EXPECT_EQ(RunLauncher(t.platform(), {}), 0);
  EXPECT_EQ(t.child_commands(), std::vector<std::string>{"/Cfvread"});
  EXPECT_EQ(dir_in_child, "C:\\WORK");
}

TEST_F(LaunchTest, MissingVariableOrFolderIsReportedWithWhatToSet) {
  EXPECT_EQ(RunLauncher(t.platform(), {}), 0);
  EXPECT_EQ(t.out(), "No environment set\nFOLV is not set: set it to the folder of docfiles.fv\n");
  EXPECT_TRUE(t.child_commands().empty());

  // A second platform keeps the output and child commands of this run apart from those of the
  // first.
  TestPlatform u;
  u.env().Set("FOLV", "C:\\NOWHERE");
  EXPECT_EQ(RunLauncher(u.platform(), {}), 0);
  EXPECT_EQ(u.out(), "Path Not Found\nFOLV=C:\\NOWHERE: no such folder\n");
  EXPECT_TRUE(u.child_commands().empty());
}

TEST_F(LaunchTest, ScreenIsClearedOnlyWhenTheReaderRuns) {
  t.screen().Write("left by the shell");
  t.env().Set("FOLV", "C:\\NOWHERE");
  RunLauncher(t.platform(), {});
  EXPECT_EQ(t.Row(1), "left by the shell");

  t.env().Set("FOLV", "C:\\DOCSYS");
  // The starting value is not empty, so an empty row proves that the child ran and found the
  // screen already cleared.
  std::string row_in_child = "not run";
  t.on_child = [&](const std::string&) { row_in_child = t.Row(1); };
  RunLauncher(t.platform(), {});
  EXPECT_EQ(row_in_child, "");
}

TEST_F(LaunchTest, ReaderThatCannotStartStillEndsInTheStartingFolder) {
  t.env().Set("FOLV", "C:\\DOCSYS");
  t.child_result = 2;
  EXPECT_EQ(RunLauncher(t.platform(), {}), 0);
  EXPECT_EQ(t.platform().fs.CurrentDir(), "C:\\WORK");
}

}  // namespace
}  // namespace fv::launch

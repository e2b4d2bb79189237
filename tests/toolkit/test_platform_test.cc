// The test harness itself: every scenario test relies on it.
#include "support/test_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "toolkit/ui.h"

namespace fv::testing {
namespace {

TEST(TestPlatformTest, FreshFolderIsCurrentAndDriveC) {
  std::string dir;
  // Taken before the harness changes directory, to compare with once it is gone.
  const std::string before = std::filesystem::current_path().string();
  {
    TestPlatform tp;
    // A copy, because dir() returns a reference into tp and the name is still needed after the
    // inner block has destroyed it.
    dir = tp.dir();
    EXPECT_EQ(std::filesystem::current_path().string(), dir);
    EXPECT_EQ(tp.env().Get("COMSPEC"), "/bin/sh");
    EXPECT_EQ(tp.env().Get("FV_DRIVE_C"), dir);
    EXPECT_EQ(tp.platform().fs.CurrentDir(), "C:\\");
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    // The explicit length keeps the zero byte and what follows it; the DOCS folder is created by
    // WriteFile.
    tp.WriteFile("DOCS/a.txt", std::string("x\0y", 3));
    EXPECT_TRUE(tp.Exists("DOCS/a.txt"));
    EXPECT_EQ(tp.ReadFile("DOCS/a.txt"), std::string("x\0y", 3));
    EXPECT_FALSE(tp.Exists("b.txt"));
    EXPECT_THROW(tp.ReadFile("b.txt"), std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

TEST(TestPlatformTest, ScriptedKeysTypeAheadAndTheEndOfTheScript) {
  TestPlatform tp;
  platform::Console& console = tp.platform().console;
  // The tilde marks b as typed ahead, so KeyAvailable turns true once a has been taken.
  tp.Keys("a ~b");
  EXPECT_EQ(tp.KeysLeft(), 2u);
  EXPECT_FALSE(console.KeyAvailable());  // a is typed only when the program waits
  EXPECT_EQ(console.ReadKey().ch, 'a');
  EXPECT_TRUE(console.KeyAvailable());
  EXPECT_EQ(console.ReadKey().ch, 'b');
  EXPECT_FALSE(console.KeyAvailable());

  // Never presented, yet found in the exception's message, which is built from the screen's
  // contents at the failing read.
  tp.screen().Write("Waiting here");
  try {
    console.ReadKey();
    ADD_FAILURE() << "no exception";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("Waiting here"), std::string::npos) << e.what();
  }
  EXPECT_THROW(tp.Keys("Enter Bogus"), std::invalid_argument);
}

TEST(TestPlatformTest, BeepsChildrenAndClock) {
  TestPlatform tp;
  toolkit::Ui ui(tp.platform());
  // Counts at once, whereas the bell written next waits in the screen until the console collects
  // it during WaitKey, which makes two.
  ui.Beep();
  ui.Write("\a");  // a bell written to the screen counts once the screen is shown
  tp.Keys("x");
  ui.WaitKey();
  EXPECT_EQ(tp.beeps(), 2);

  std::string seen_dir;
  // Runs inside Run, so the directory it notes is the one a child would start in.
  tp.on_child = [&](const std::string& command) {
    seen_dir = std::filesystem::current_path().string();
    EXPECT_EQ(command, "/Cfvread fvread.doc 1");
  };
  EXPECT_EQ(tp.platform().children.Run("/Cfvread fvread.doc 1"), 0);
  EXPECT_EQ(seen_dir, tp.dir());
  EXPECT_EQ(tp.suspends(), 1);
  EXPECT_EQ(tp.resumes(), 1);

  tp.child_result = 2;  // a child that cannot start never runs
  tp.on_child = [](const std::string&) { ADD_FAILURE() << "child ran"; };
  EXPECT_EQ(tp.platform().children.Run(""), 2);
  EXPECT_EQ(tp.child_commands(), (std::vector<std::string>{"/Cfvread fvread.doc 1", ""}));
  // Still 1 from the first child: the failed start was recorded as a command but never took the
  // terminal.
  EXPECT_EQ(tp.suspends(), 1);

  platform::Clock& clock = tp.platform().clock;
  const int64_t start = clock.NowMs();
  clock.Delay(250);
  // Compares the difference, so the clock's starting value does not matter.
  EXPECT_EQ(clock.NowMs() - start, 250);
  EXPECT_EQ(tp.delays(), std::vector<int>{250});
}

}  // namespace
}  // namespace fv::testing

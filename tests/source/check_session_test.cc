// fvdoc check on a document whose editing session was killed: it says so, --repair finishes
// the session from its journal unless an editor holds the document, and a repair killed on
// the way is finished by the next one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "fvdoc_run.h"
#include "platform/file_lock.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using docstore::TextLinkLine;
using testing::FixtureFrame;
using testing::TestPlatform;
using testing::TextLinkMarkup;

constexpr char kReported[] =
    "DOCS\\1.DOC: an editing session was interrupted; fvedit, or fvdoc check --repair, "
    "finishes it\n";
// A second link from frame 1 to frame 2, made and then the editor killed.
constexpr char kLinkThenDie[] =
    "1 Enter End Left Left Left Left Left F4 y Right Right Right Right Right F4 PgDn F5 Enter";

docstore::CatalogueEntry Install(TestPlatform& tp) {
  testing::FixtureDocument d;
  d.directory = "DOCS\\";
  d.base_name = "1";
  d.frames = {FixtureFrame{{"Go " + TextLinkMarkup("Two") + " or Fresh"}},
              FixtureFrame{{"Frame two"}}, FixtureFrame{{TextLinkMarkup("Back")}}};
  d.links = {{1, {TextLinkLine(1, "Two", 2)}}, {3, {TextLinkLine(3, "Back", 1)}}};
  const docstore::CatalogueEntry e = testing::WriteDocument(tp, d);
  testing::WriteCatalogue(tp, {e});
  return e;
}

// fvedit on `keys` in a child that ends with _exit when they run out, as a kill would.
void EditThenDie(TestPlatform& tp, std::string_view keys) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    tp.Keys(keys);
    try {
      editor::RunEdit(tp.platform(), {});
    } catch (...) {
    }
    _exit(77);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
}

bool HasFreshLink(const TestPlatform& tp) {
  return tp.ReadFile("DOCS/1.LNK").find(TextLinkLine(1, "Fresh", 2)) != std::string::npos;
}

TEST(CheckSessionTest, AnInterruptedSessionIsReportedAndRepairFinishesIt) {
  TestPlatform tp;
  const docstore::CatalogueEntry e = Install(tp);
  EditThenDie(tp, kLinkThenDie);
  ASSERT_TRUE(tp.Exists("DOCS/1.JNL"));
  ASSERT_FALSE(HasFreshLink(tp));

  std::string out;
  EXPECT_EQ(FvdocShown(tp, {"check", "1"}, &out), 1);
  EXPECT_EQ(out.substr(0, std::string(kReported).size()), kReported) << out;
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 1);
  EXPECT_NE(out.find("document 1 (DOCS\\1.DOC): an editing session was interrupted"),
            std::string::npos)
      << out;
  EXPECT_EQ(FvdocShown(tp, {"check", "--mend", "1"}, &out), 2);
  EXPECT_TRUE(tp.Exists("DOCS/1.JNL"));

  {
    // An editor holds the document: its journal is a session still going on.
    platform::FileLock editing;
    ASSERT_EQ(docstore::LockDocument(tp.platform().fs, e, &editing), platform::LockResult::kLocked);
    EXPECT_EQ(FvdocShown(tp, {"check", "--repair", "1"}, &out), 1);
    EXPECT_NE(out.find("fvdoc: DOCS\\1.DOC: an editor has the document open; it is not repaired"),
              std::string::npos)
        << out;
    EXPECT_TRUE(tp.Exists("DOCS/1.JNL"));
    EXPECT_FALSE(HasFreshLink(tp));
    EXPECT_EQ(FvdocShown(tp, {"check", "1"}, &out), 1);
    EXPECT_EQ(out.find("interrupted"), std::string::npos) << out;
  }

  EXPECT_EQ(FvdocShown(tp, {"check", "--repair", "1"}, &out), 0) << out;
  EXPECT_EQ(out,
            "DOCS\\1.DOC: the interrupted editing session is finished\n1 document, 0 problems\n");
  EXPECT_TRUE(HasFreshLink(tp));
  EXPECT_FALSE(tp.Exists("DOCS/1.JNL"));
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 0);
  EXPECT_EQ(out, "1 document, 0 problems\n");
  // Named by its frame file, a document without a journal has nothing to repair.
  EXPECT_EQ(FvdocShown(tp, {"check", "--repair", "DOCS\\1.DOC"}, &out), 0);
  EXPECT_EQ(out, "1 document, 0 problems\n");
}

TEST(CheckSessionTest, ARepairKilledOnTheWayIsFinishedByTheNext) {
  // The steps of the link rewrite a repair makes.
  std::vector<std::string> steps;
  {
    TestPlatform tp;
    Install(tp);
    EditThenDie(tp, kLinkThenDie);
    tp.platform().fs.SetStepHook([&](std::string_view step) { steps.emplace_back(step); });
    std::string out;
    EXPECT_EQ(FvdocShown(tp, {"check", "--repair"}, &out), 0) << out;
    tp.platform().fs.SetStepHook(nullptr);
  }
  ASSERT_FALSE(steps.empty());
  for (size_t stop = 0; stop < steps.size(); ++stop) {
    SCOPED_TRACE("killed before " + steps[stop]);
    TestPlatform tp;
    Install(tp);
    EditThenDie(tp, kLinkThenDie);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      size_t seen = 0;
      tp.platform().fs.SetStepHook([&](std::string_view) {
        if (seen++ == stop) _exit(77);
      });
      std::string out;
      FvdocShown(tp, {"check", "--repair"}, &out);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 77);
    // Nothing of the session is lost: the journal stays until the session is carried out.
    EXPECT_TRUE(tp.Exists("DOCS/1.JNL"));
    std::string out;
    EXPECT_EQ(FvdocShown(tp, {"check", "--repair"}, &out), 0) << out;
    EXPECT_TRUE(HasFreshLink(tp));
    EXPECT_NE(tp.ReadFile("DOCS/1.LNK").find(TextLinkLine(3, "Back", 1)), std::string::npos);
    EXPECT_FALSE(tp.Exists("DOCS/1.JNL"));
    EXPECT_EQ(FvdocShown(tp, {"check", "1"}, &out), 0);
    EXPECT_EQ(out, "1 document, 0 problems\n");
  }
}

}  // namespace
}  // namespace fv::source

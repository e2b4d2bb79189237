// An editor that dies: killed at each file operation of its session end (a child process
// that ends with _exit, as a kill would: buffers unflushed, no clean-up), or hung up in the
// middle of a session. Afterwards the document's link and location files are both the old
// ones or both the new ones, so every link reads as after one whole session.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "reader/reader.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using docstore::TextLinkLine;
using testing::FixtureFrame;
using testing::TestPlatform;
using testing::TextLinkMarkup;

// Frame 1 links to 2 and gets a second link to 2; frame 3's link back to 1 is deleted.
constexpr char kSession[] =
    "1 Enter End Left Left Left Left Left F4 y Right Right Right Right Right F4 PgDn F5 Enter "
    "PgDn F9 y F10 y";

void Install(TestPlatform& tp) {
  InstallDocument(tp,
                  {FixtureFrame{{"Go " + TextLinkMarkup("Two") + " or Fresh"}},
                   FixtureFrame{{"Frame two"}}, FixtureFrame{{TextLinkMarkup("Back")}}},
                  {{1, {TextLinkLine(1, "Two", 2)}}, {3, {TextLinkLine(3, "Back", 1)}}});
}

struct Files {
  std::string lnk, loc;
  bool operator==(const Files&) const = default;
};

Files Read(const TestPlatform& tp) { return {tp.ReadFile("1.LNK"), tp.ReadFile("1.LOC")}; }

// The steps of a whole session end, and the files it leaves.
std::vector<std::string> g_steps;

TEST(EditorFaultTest, KilledAtEachStepOfTheSessionEndLeavesOldOrNewLinkFiles) {
  Files old_files, new_files;
  {
    TestPlatform tp;
    Install(tp);
    old_files = Read(tp);
    g_steps.clear();
    tp.platform().fs.SetStepHook([](std::string_view step) { g_steps.emplace_back(step); });
    tp.Keys(kSession);
    EXPECT_EQ(RunEdit(tp.platform(), {}), 0) << tp.Screen();
    tp.platform().fs.SetStepHook(nullptr);
    new_files = Read(tp);
  }
  ASSERT_NE(old_files, new_files);
  ASSERT_GE(g_steps.size(), 3u);

  for (size_t stop = 0; stop < g_steps.size(); ++stop) {
    TestPlatform tp;
    Install(tp);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      size_t seen = 0;
      tp.platform().fs.SetStepHook([&](std::string_view) {
        if (seen++ == stop) _exit(77);
      });
      tp.Keys(kSession);
      RunEdit(tp.platform(), {});
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 77) << "step " << g_steps[stop];

    // The reader, which writes nothing, already sees one whole session: frame 3's link is
    // there (old files) or deleted (new files), never another frame's group.
    tp.Keys("C-F2");
    EXPECT_THROW(reader::RunReader(tp.platform(), {"1.DOC", "3"}), testing::ScriptExhausted);
    EXPECT_TRUE(tp.ScreenHas(TextLinkLine(3, "Back", 1)) || tp.ScreenHas("No Links For This Frame"))
        << "killed before " << g_steps[stop] << "\n"
        << tp.Screen();

    // What the next editor to open the document finds, after it has completed or undone
    // what the dead editor left.
    docstore::RecoverLinkFiles(tp.platform().fs, docstore::CatalogueEntry{"", "", "1.DOC", "1", 1});
    const Files after = Read(tp);
    EXPECT_TRUE(after == old_files || after == new_files) << "killed before " << g_steps[stop];
    for (const char* temp : {"1.MRG", "d.lnk", "1.NLO"}) {
      EXPECT_FALSE(tp.Exists(temp)) << temp << " left after a kill before " << g_steps[stop];
    }
  }
}

// fvedit on `keys` in a child process that ends with _exit when they run out, as a kill
// would: buffers unflushed, no session end. False when no child could be run.
bool EditThenDie(TestPlatform& tp, std::string_view keys) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    tp.Keys(keys);
    try {
      RunEdit(tp.platform(), {});
    } catch (...) {
    }
    _exit(77);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid;
}

TEST(EditorFaultTest, KilledInTheMiddleOfASessionLeavesTheFilesAsTheyWere) {
  TestPlatform tp;
  Install(tp);
  const Files old_files = Read(tp);
  const std::string old_doc = tp.ReadFile("1.DOC");
  // Links taken, made and deleted, frames left and saved: then the end of the process.
  ASSERT_TRUE(EditThenDie(tp,
                          "1 Enter End Left Left Left Left Left F4 y Right Right Right Right "
                          "Right F4 PgDn F5 Enter PgDn F9 y"));
  EXPECT_EQ(Read(tp), old_files);
  // Frames saved on the way may hold the new markers; the ring and the frame count are kept.
  EXPECT_EQ(tp.ReadFile("1.DOC").size(), old_doc.size());
  EXPECT_EQ(StoredFrame(tp, 1).prev_frame, 3);
  EXPECT_EQ(StoredFrame(tp, 3).next_frame, 1);
}

TEST(EditorFaultTest, KilledAfterNewFramesTheDocumentStillReadsRound) {
  // Killed right after Ctrl-Enter, after the new frame was left, and after a new frame was
  // appended from another frame: every frame is in the ring, and the next session finds the
  // last one.
  const struct {
    const char* keys;
    int32_t last;
    const char* last_text;
  } cases[] = {
      {"1 Enter Ctrl-Enter", 4, ""},
      {"1 Enter Ctrl-Enter 'Four' PgUp", 4, "Four"},
      {"1 Enter Ctrl-Enter 'Four' Ctrl-PgUp Ctrl-Enter 'Five' PgUp Ctrl-PgUp", 5, "Five"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp);
    ASSERT_TRUE(EditThenDie(tp, c.keys));
    int32_t n = 1;
    for (int32_t step = 1; step <= c.last; ++step) {
      const docstore::FrameRecord f = StoredFrame(tp, n);
      EXPECT_EQ(f.prev_frame, n == 1 ? c.last : n - 1) << "frame " << n;
      n = f.next_frame;
      ASSERT_EQ(n, step == c.last ? 1 : step + 1) << "after frame " << step;
    }
    EXPECT_EQ(StoredFrame(tp, c.last).lines[0], c.last_text);
    // The next session finishes the killed one (and says so), then takes up where it was.
    tp.Keys("1 Enter Enter Ctrl-PgDn End 'x' F10 y");
    EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
    EXPECT_EQ(StoredFrame(tp, c.last).lines[0], std::string(c.last_text) + "x");
  }
}

TEST(EditorFaultTest, KilledRightAfterAFrameDeletionTheNextSessionKeepsTheNewNumbers) {
  // The journal written before the deletion names no frame: the next editor finishes the
  // session on the renumbered frames, and no frame of the old numbering comes back.
  TestPlatform tp;
  std::vector<FixtureFrame> frames;
  for (int n = 1; n <= 5; ++n) frames.push_back({{"Frame " + std::to_string(n) + " text"}});
  InstallDocument(tp, frames, {}, 5);
  ASSERT_TRUE(EditThenDie(tp,
                          "1 Enter C-F3 '2' Enter C-F6 y Enter C-F3 '4' Enter C-F6 y Enter "
                          "C-F7 y"));
  tp.Keys("1 Enter Enter F10 y");
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0) << tp.Screen();
  ASSERT_EQ(tp.ReadFile("1.DOC").size(), 4u * docstore::kFrameRecordSize);
  const char* expected[] = {"Frame 1 text", "Frame 3 text", "Frame 5 text"};
  for (int32_t n = 1; n <= 3; ++n) {
    const docstore::FrameRecord f = StoredFrame(tp, n);
    EXPECT_EQ(f.lines[0], expected[n - 1]);
    EXPECT_EQ(f.prev_frame, n == 1 ? 3 : n - 1);
    EXPECT_EQ(f.next_frame, n == 3 ? 1 : n + 1);
  }
  EXPECT_EQ(tp.ReadFile("1.LOC").size(), 4u * 4);
  EXPECT_FALSE(tp.Exists("1.JNL"));
}

TEST(EditorFaultTest, HangUpWithUnsavedLinksWritesThemAndDropsAPendingLink) {
  TestPlatform tp;
  Install(tp);
  tp.hang_up_when_done = true;
  // A link to frame 2 completed; a second one marked but still waiting for its target.
  tp.Keys(
      "1 Enter End Left Left Left Left Left F4 y Right Right Right Right Right F4 PgDn F5 "
      "Enter 'Other text' Home F4 y Right Right Right Right Right F4");
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
  const std::string lnk = tp.ReadFile("1.LNK");
  EXPECT_NE(lnk.find(TextLinkLine(1, "Fresh", 2)), std::string::npos) << lnk;
  EXPECT_EQ(lnk.find("\x11Other"), std::string::npos) << lnk;
  EXPECT_EQ(StoredFrame(tp, 2).lines[0], "Other textFrame two");
  EXPECT_EQ(StoredFrame(tp, 1).lines[0],
            "Go " + TextLinkMarkup("Two") + " or " + TextLinkMarkup("Fresh"));
}

}  // namespace
}  // namespace fv::editor

// Going to a frame by number, marking frames and deleting the marked ones, through fvedit and
// fvnew: the screens, the frame and location files, OLDHDOC and OLDLOC, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

std::vector<FixtureFrame> Frames(int n) {
  std::vector<FixtureFrame> frames;
  for (int k = 1; k <= n; ++k) frames.push_back({{"Frame " + std::to_string(k) + " text"}});
  return frames;
}

// "Frame: n" of the bottom row.
std::string FrameRow(const TestPlatform& tp) {
  const std::string row = tp.Row(24);
  return row.substr(0, row.find(' ', 7));
}

int32_t CatalogueStartFrame(const TestPlatform& tp, int32_t record) {
  const std::string bytes = tp.ReadFile("docfiles.fv");
  return docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) +
                               record * docstore::kCatalogueRecordSize)
      .start_frame;
}

const char kMark[] = "\x14";

TEST(GotoFrameTest, FramesByNumberIncludingTheHeaderFrame) {
  struct Case {
    const char* typed;
    const char* body_row_1;
    const char* frame;
  };
  const Case cases[] = {
      {"'4' Enter", "Frame 4 text", "Frame: 4"},
      {"'5' Enter", "Frame 5 text", "Frame: 5"},  // the last frame, LastFrame stays off
      {"'0' Enter", "", "Frame: 0"},
      {"'x' Enter", "", "Frame: 0"},          // not a number: 0
      {"Enter", "Frame 2 text", "Frame: 2"},  // nothing typed: nothing happens
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, Frames(5), {}, 2);
    EditUntilIdle(tp, std::string("C-F3 ") + c.typed);
    EXPECT_EQ(BodyRow(tp, 1), c.body_row_1) << c.typed;
    EXPECT_EQ(FrameRow(tp), c.frame) << c.typed;
    EXPECT_EQ(tp.Text(60, 1, 9), "         ") << c.typed;
    EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ") << c.typed;
    EXPECT_EQ(tp.CursorCol(), 1);
    EXPECT_EQ(tp.CursorRow(), 3);
  }
  // The header frame as created.
  TestPlatform tp;
  InstallDocument(tp, Frames(5));
  EditUntilIdle(tp, "C-F3 '0' Enter");
  EXPECT_EQ(BodyRow(tp, 3), "     This document was created with");
}

TEST(FrameCommandsTest, PromptsAndQuestionsWithTheCursorAfterThem) {
  struct Case {
    const char* keys;
    const char* row;
    int cursor_col;
  };
  const Case cases[] = {
      {"C-F3", "Goto Frame #:", 15},
      {"C-F6", "Mark Frame For Deletion ? (y/n)", 33},
      {"C-F7", "Delete Frames ? (y/n)", 23},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, Frames(3));
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1), c.row) << c.keys;
    EXPECT_EQ(tp.CursorCol(), c.cursor_col) << c.keys;
    EXPECT_EQ(tp.CursorRow(), 1) << c.keys;
  }
}

TEST(GotoFrameTest, NoSuchFrameKeepsTheFrameAndTheEditedLine) {
  TestPlatform tp;
  InstallDocument(tp, Frames(5));
  EditUntilIdle(tp, "PgDn PgDn End 'X' C-F3 '7' Enter");
  EXPECT_EQ(tp.Row(1), "No Such Frame Number - Press A Key To Continue");
  EXPECT_EQ(tp.beeps(), 1);

  // After the key: frame 3 as it was being edited, the cursor where it stood.
  TestPlatform back;
  InstallDocument(back, Frames(5));
  EditUntilIdle(back, "PgDn PgDn End 'X' C-F3 '7' Enter Enter");
  EXPECT_EQ(BodyRow(back, 1), "Frame 3 textX");
  EXPECT_EQ(FrameRow(back), "Frame: 3");
  EXPECT_EQ(back.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(back.CursorCol(), 14);
  EXPECT_EQ(back.CursorRow(), 3);

  TestPlatform tp2;
  InstallDocument(tp2, Frames(5));
  EditToEnd(tp2, "PgDn PgDn End 'X' C-F3 '7' Enter Enter 'Y' F10 y");
  EXPECT_EQ(StoredFrame(tp2, 3).lines[0], "Frame 3 textXY");
  EXPECT_EQ(StoredFrame(tp2, 1).lines[0], "Frame 1 text");
}

TEST(MarkFrameTest, MarkReplacesLineOneAndIsStoredWithTheFrame) {
  TestPlatform tp;
  InstallDocument(tp, Frames(3));
  EditUntilIdle(tp, "PgDn C-F6 y");
  EXPECT_EQ(tp.Row(1), "Frame Marked For Deletion - Press A Key");
  // Only the first cell is rewritten; the rest of the row shows the old text until redrawn.
  EXPECT_EQ(BodyRow(tp, 1), std::string(kMark) + "rame 2 text");

  TestPlatform tp2;
  InstallDocument(tp2, Frames(3));
  EditToEnd(tp2, "PgDn C-F6 n C-F6 y Enter PgDn F10 y");
  EXPECT_EQ(StoredFrame(tp2, 2).lines[0], kMark);
  EXPECT_EQ(StoredFrame(tp2, 3).lines[0], "Frame 3 text");
}

TEST(MarkFrameTest, HeaderFrameIsNotMarked) {
  TestPlatform tp;
  InstallDocument(tp, Frames(2));
  EditUntilIdle(tp, "C-F3 '0' Enter C-F6 y");
  EXPECT_EQ(tp.Row(1), "The Header Frame Cannot Be Deleted - Press A Key");
  EXPECT_EQ(BodyRow(tp, 1), "");
  EXPECT_EQ(BodyRow(tp, 3), "     This document was created with");
}

TEST(DeleteFramesTest, FramesTwoAndFourOfFive) {
  // The new numbering with the ring closed on the disk, all location records 0.
  TestPlatform tp;
  InstallDocument(tp, Frames(5), {}, 5);
  const std::string old_frames = tp.ReadFile("1.DOC");
  const std::string old_locations = tp.ReadFile("1.LOC");
  // The session starts on frame 5, the start frame.
  EditUntilIdle(tp, "C-F3 '2' Enter C-F6 y Enter C-F3 '4' Enter C-F6 y Enter C-F7 y");
  EXPECT_EQ(tp.Row(1), "All Marked Frames Deleted - Press A Key");
  EXPECT_EQ(BodyRow(tp, 1), "Frame 1 text");
  EXPECT_EQ(FrameRow(tp), "Frame: 1");
  EXPECT_TRUE(tp.delays().empty());

  ASSERT_EQ(tp.ReadFile("1.DOC").size(), 4u * docstore::kFrameRecordSize);
  const char* expected[] = {"Frame 1 text", "Frame 3 text", "Frame 5 text"};
  for (int n = 1; n <= 3; ++n) {
    const docstore::FrameRecord f = StoredFrame(tp, n);
    EXPECT_EQ(f.lines[0], expected[n - 1]);
    EXPECT_EQ(f.prev_frame, n == 1 ? 3 : n - 1);
    EXPECT_EQ(f.next_frame, n == 3 ? 1 : n + 1);
  }
  // The header frame is copied as it was.
  EXPECT_EQ(tp.ReadFile("1.DOC").substr(0, docstore::kFrameRecordSize),
            old_frames.substr(0, docstore::kFrameRecordSize));
  EXPECT_EQ(StoredLocations(tp), std::vector<int32_t>(4, 0));
  // OLDHDOC is the frame file as it stood when the deletion started, marks included.
  EXPECT_EQ(tp.ReadFile("OLDHDOC").size(), 6u * docstore::kFrameRecordSize);
  for (int f = 1; f <= 5; ++f) {
    const std::string line = StoredFrame(tp, f, "OLDHDOC").lines[0];
    EXPECT_EQ(line, f == 2 || f == 4 ? kMark : "Frame " + std::to_string(f) + " text");
  }
  EXPECT_EQ(tp.ReadFile("OLDLOC"), old_locations);
  // The catalogue's start frame follows its frame: 5 is now 3.
  EXPECT_EQ(CatalogueStartFrame(tp, 1), 3);

  // After the key frame 1 is edited from its top left, wherever the cursor stood before.
  TestPlatform after_key;
  InstallDocument(after_key, Frames(5));
  EditUntilIdle(after_key, "PgDn C-F6 y Enter PgDn Down End C-F7 y Enter");
  EXPECT_EQ(after_key.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(BodyRow(after_key, 1), "Frame 1 text");
  EXPECT_EQ(after_key.CursorCol(), 1);
  EXPECT_EQ(after_key.CursorRow(), 3);

  // After the session: the ring closed over the three frames.
  TestPlatform tp2;
  InstallDocument(tp2, Frames(5), {}, 3);
  EditToEnd(tp2,
            "C-F3 '2' Enter C-F6 y Enter C-F3 '4' Enter C-F6 y Enter C-F7 y Enter PgDn 'Z' F10 y");
  EXPECT_EQ(StoredFrame(tp2, 1).prev_frame, 3);
  EXPECT_EQ(StoredFrame(tp2, 1).next_frame, 2);
  EXPECT_EQ(StoredFrame(tp2, 2).lines[0], "ZFrame 3 text");
  EXPECT_EQ(StoredFrame(tp2, 3).prev_frame, 2);
  EXPECT_EQ(StoredFrame(tp2, 3).next_frame, 1);
  EXPECT_EQ(StoredLocations(tp2), std::vector<int32_t>(4, 0));
  // Start frame 3 is now frame 2.
  EXPECT_EQ(CatalogueStartFrame(tp2, 1), 2);
  // No temporary file stays behind.
  for (const char* temp : {"1.RNF", "1.RNL", "1.RNK", "1.RNM", "1.RNT", "1.JNL"}) {
    EXPECT_FALSE(tp2.Exists(temp)) << temp;
  }
  EXPECT_FALSE(tp2.Exists("OLDHDOC.TMP"));
  EXPECT_FALSE(tp2.Exists("OLDLOC.TMP"));
}

TEST(DeleteFramesTest, ProgressRowsNameTheFrameReadAndTheFrameWritten) {
  // Frame 1 is marked: after it is read, row 8 names it and row 10 is still empty.
  TestPlatform tp;
  InstallDocument(tp, Frames(3));
  std::vector<std::string> seen;
  tp.on_present = [&tp, &seen] {
    if (tp.Row(1) == "Deleting Frames..." && tp.ScreenHas("Reading Frame")) {
      seen = {BodyRow(tp, 8), BodyRow(tp, 10)};
    }
  };
  EditUntilIdle(tp, "C-F6 y Enter C-F7 y");
  EXPECT_EQ(seen, (std::vector<std::string>{"         Reading Frame : 1", ""}));

  TestPlatform tp2;
  InstallDocument(tp2, Frames(3));
  tp2.on_present = [&tp2, &seen] {
    if (tp2.Row(1) == "Deleting Frames..." && tp2.ScreenHas("Reading Frame")) {
      seen = {BodyRow(tp2, 8), BodyRow(tp2, 10)};
      for (int r : {1, 2, 3, 4, 5, 6, 7, 9, 11, 20}) EXPECT_EQ(BodyRow(tp2, r), "") << r;
    }
  };
  EditUntilIdle(tp2, "PgDn C-F6 y Enter C-F7 y");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"         Reading Frame : 1", "         Writing Frame : 1"}));
}

TEST(DeleteFramesTest, CurrentFrameMarkedAndTypedMarkAreDeletedToo) {
  struct Case {
    const char* keys;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      // The mark of the frame being edited reaches the file before the deletion.
      {"PgDn PgDn C-F6 y Enter C-F7 y Enter F10 y",
       {"Frame 1 text", "Frame 2 text", "Frame 4 text"}},
      // A first line typed to begin with character 20.
      {"PgDn Alt+20 C-F7 y Enter F10 y", {"Frame 1 text", "Frame 3 text", "Frame 4 text"}},
      // Nothing marked: the same frames again.
      {"C-F7 y Enter F10 y", {"Frame 1 text", "Frame 2 text", "Frame 3 text", "Frame 4 text"}},
      {"PgDn C-F6 y Enter C-F7 n F10 y", {"Frame 1 text", kMark, "Frame 3 text", "Frame 4 text"}},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, Frames(4));
    EditToEnd(tp, c.keys);
    const int n = static_cast<int>(c.left.size());
    ASSERT_EQ(tp.ReadFile("1.DOC").size(), static_cast<size_t>(n + 1) * docstore::kFrameRecordSize)
        << c.keys;
    for (int k = 1; k <= n; ++k) EXPECT_EQ(StoredFrame(tp, k).lines[0], c.left[k - 1]) << c.keys;
    EXPECT_EQ(StoredFrame(tp, 1).prev_frame, n) << c.keys;
    EXPECT_EQ(StoredFrame(tp, n).next_frame, 1) << c.keys;
    EXPECT_EQ(StoredLocations(tp).size(), static_cast<size_t>(n + 1)) << c.keys;
  }
}

TEST(DeleteFramesTest, EveryFrameMarkedIsRefusedAndNothingChanges) {
  TestPlatform tp;
  InstallDocument(tp, Frames(2));
  EditUntilIdle(tp, "C-F6 y Enter PgDn C-F6 y Enter C-F7 y");
  EXPECT_EQ(tp.Row(1), "Every Frame Is Marked, Cannot Delete Frames - Press A Key");
  EXPECT_EQ(FrameRow(tp), "Frame: 2");
  EXPECT_EQ(tp.ReadFile("1.DOC").size(), 3u * docstore::kFrameRecordSize);
  EXPECT_FALSE(tp.Exists("OLDHDOC"));
  EXPECT_FALSE(tp.Exists("NEWHDOC"));
}

TEST(DeleteFramesTest, AFrameWithLinksIsNotMarkedButItsLinksFollowItsNewNumber) {
  std::vector<FixtureFrame> frames = Frames(4);
  frames[2].lines = {"See " + testing::TextLinkMarkup("Intro")};
  const std::map<int32_t, std::vector<std::string>> links = {
      {3, {docstore::TextLinkLine(3, "Intro", 1)}}};

  TestPlatform tp;
  InstallDocument(tp, frames, links);
  EditUntilIdle(tp, "PgDn PgDn C-F6 y");
  EXPECT_EQ(tp.Row(1), "Frame Has Links, Cannot Mark For Deletion - Press A Key");

  // Frame 2 goes: the link of frame 3 is now frame 2's.
  TestPlatform tp2;
  InstallDocument(tp2, frames, links);
  EditToEnd(tp2, "PgDn C-F6 y Enter C-F7 y Enter F10 y");
  EXPECT_EQ(tp2.ReadFile("1.DOC").size(), 4u * docstore::kFrameRecordSize);
  EXPECT_EQ(StoredFrame(tp2, 2).lines[0], frames[2].lines[0]);
  EXPECT_EQ(tp2.ReadFile("1.LNK"), "#\r\n2@\x11Intro|1\r\n");
  EXPECT_EQ(StoredLocations(tp2), (std::vector<int32_t>{0, 0, 3, 0}));

  // A mark typed over the first line of a frame that holds links: refused, nothing changed.
  TestPlatform tp3;
  InstallDocument(tp3, frames, links);
  const std::string before = tp3.ReadFile("1.DOC");
  EditUntilIdle(tp3, "PgDn PgDn Alt+20 C-F7 y");
  EXPECT_EQ(tp3.Row(1), "Frame 3 Has Links, Cannot Delete Frames - Press A Key");
  EXPECT_FALSE(tp3.Exists("OLDHDOC"));
  EXPECT_EQ(tp3.ReadFile("1.DOC").size(), before.size());
  EXPECT_EQ(tp3.ReadFile("1.LNK"), testing::LinkFileBytes(links));
}

TEST(DeleteFramesTest, APendingTextLinkOrAHeldMovedBlockIsFinishedFirst) {
  // The pending link and a cut block's lines name frames by number.
  TestPlatform tp;
  InstallDocument(tp, Frames(4));
  EditUntilIdle(tp, "PgDn F4 y Right Right F4 PgDn C-F6 y Enter C-F7 y");
  EXPECT_EQ(tp.Row(1),
            "Finish The Text Link With F5 Or Cancel It With Ctrl-F4 First - Press A Key");
  EXPECT_FALSE(tp.Exists("OLDHDOC"));
  // The way out it names: after Ctrl-F4 the deletion goes ahead.
  TestPlatform cancelled;
  InstallDocument(cancelled, Frames(4));
  EditToEnd(cancelled,
            "PgDn F4 y Right Right F4 PgDn C-F6 y Enter C-F7 y Enter C-F4 C-F7 y Enter F10 y");
  EXPECT_EQ(cancelled.ReadFile("1.DOC").size(), 4u * docstore::kFrameRecordSize);
  EXPECT_EQ(StoredFrame(cancelled, 3).lines[0], "Frame 4 text");
  TestPlatform tp2;
  InstallDocument(tp2, Frames(4));
  EditUntilIdle(tp2, "PgDn F4 y Right Right F4 C-F6 y");
  EXPECT_EQ(tp2.Row(1), "Frame Has Links, Cannot Mark For Deletion - Press A Key");
  for (const char* command : {"C-F7 y", "C-k i y", "PgDn C-k f '1' Enter"}) {
    TestPlatform tp3;
    InstallDocument(tp3, Frames(4));
    EditUntilIdle(tp3, std::string("C-k b C-k k m ") + command);
    EXPECT_EQ(tp3.Row(1), "Insert The Moved Block With Ctrl-K V First - Press A Key") << command;
    EXPECT_FALSE(tp3.Exists("OLDHDOC")) << command;
  }
}

TEST(DeleteFramesTest, NewDocumentWithADocumentLinkOnFrameThree) {
  // In fvnew the link lives only in the session's list.
  TestPlatform tp;
  testing::WriteCatalogue(tp, {testing::MakeEntry("Manual", "", "MAN")});
  tp.Keys("'Notes' Enter Enter C-Enter C-Enter C-F5 y '1' Enter Enter C-F6 y");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted) << tp.Screen();
  EXPECT_EQ(tp.Row(1), "Frame Has Links, Cannot Mark For Deletion - Press A Key");

  // Frame 2 deleted: the session's link is written first and follows its frame.
  TestPlatform tp2;
  testing::WriteCatalogue(tp2, {testing::MakeEntry("Manual", "", "MAN")});
  tp2.Keys("'Notes' Enter Enter C-Enter C-Enter C-F5 y '1' Enter Enter PgUp C-F6 y Enter ");
  tp2.Keys("C-F7 y Enter F10 y");
  EXPECT_EQ(RunNew(tp2.platform(), {}), 0) << tp2.Screen();
  EXPECT_EQ(tp2.ReadFile("2.DOC").size(), 3u * docstore::kFrameRecordSize);
  EXPECT_EQ(StoredFrame(tp2, 2, "2.DOC").lines[0], "\xF0Manual\xF0");
  EXPECT_EQ(tp2.ReadFile("2.LNK"), "#\r\n2@\xF0Manual\r\n");
  EXPECT_EQ(StoredLocations(tp2, "2.LOC"), (std::vector<int32_t>{0, 0, 3}));
}

TEST(DeleteFramesTest, NewDocumentWithATextLinkOnFrameThree) {
  // The link from "abc" on frame 3 to frame 1 is complete: it lives in the session's list.
  const std::string make =
      "'Notes' Enter Enter C-Enter C-Enter 'abc' Home F4 y Right F4 PgUp PgUp F5 Enter ";
  TestPlatform tp;
  tp.Keys(make + "PgDn PgDn C-F6 y");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted) << tp.Screen();
  EXPECT_EQ(tp.Row(1), "Frame Has Links, Cannot Mark For Deletion - Press A Key");

  // Frame 1 is the link's target: refused wherever Ctrl-F7 is pressed.
  for (const char* where : {"", "PgDn ", "PgDn PgDn "}) {
    TestPlatform tp2;
    tp2.Keys(make + "C-F6 y Enter " + where + "C-F7 y");
    EXPECT_THROW(RunNew(tp2.platform(), {}), testing::ScriptExhausted) << tp2.Screen();
    EXPECT_EQ(tp2.Row(1), "Frame 1 Is The Target Of A Link On Frame 3 - Press A Key") << where;
    EXPECT_FALSE(tp2.Exists("OLDHDOC")) << where;
  }

  // Nothing marked: the frames are written as they are, then frame 2 is marked.
  TestPlatform tp3;
  tp3.Keys(make + "C-F7 y Enter PgDn C-F6 y Enter F10 y");
  EXPECT_EQ(RunNew(tp3.platform(), {}), 0) << tp3.Screen();
  EXPECT_EQ(tp3.ReadFile("1.DOC").size(), 4u * docstore::kFrameRecordSize);
  EXPECT_EQ(StoredFrame(tp3, 2).lines[0], kMark);
  EXPECT_EQ(StoredFrame(tp3, 3).lines[0],
            "\x11"
            "a\x10"
            "bc");
  EXPECT_EQ(tp3.ReadFile("1.LNK"),
            "#\r\n3@\x11"
            "a|1\r\n");

  // Frame 2 deleted: the link is frame 2's and still leads to frame 1.
  TestPlatform tp4;
  tp4.Keys(make + "PgDn C-F6 y Enter C-F7 y Enter F10 y");
  EXPECT_EQ(RunNew(tp4.platform(), {}), 0) << tp4.Screen();
  EXPECT_EQ(tp4.ReadFile("1.DOC").size(), 3u * docstore::kFrameRecordSize);
  EXPECT_EQ(tp4.ReadFile("1.LNK"),
            "#\r\n2@\x11"
            "a|1\r\n");
}

TEST(DeleteFramesTest, NewDocumentDeletesAndWritesStartFrameOneAtItsEnd) {
  TestPlatform tp;
  tp.Keys("'Notes' Enter Enter 'one' C-Enter 'two' C-Enter 'three' C-F3 '2' Enter C-F6 y Enter");
  tp.Keys("C-F7 y Enter Ctrl-PgDn F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.ReadFile("1.DOC").size(), 3u * docstore::kFrameRecordSize);
  EXPECT_EQ(StoredFrame(tp, 1).lines[0], "one");
  EXPECT_EQ(StoredFrame(tp, 2).lines[0], "three");
  EXPECT_EQ(StoredFrame(tp, 1).prev_frame, 2);
  EXPECT_EQ(StoredFrame(tp, 2).next_frame, 1);
  EXPECT_EQ(StoredLocations(tp), std::vector<int32_t>(3, 0));
  EXPECT_EQ(tp.ReadFile("1.LNK"), "0\r\n");
  EXPECT_EQ(CatalogueStartFrame(tp, 1), 1);
}

}  // namespace
}  // namespace fv::editor

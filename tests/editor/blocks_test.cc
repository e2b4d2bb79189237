// Blocks of lines through fvedit with scripted keys: marking with Down, Up, End and Ctrl-K K,
// the choice of Copy, Move or Write, pasting a copy, cutting and inserting a moved block with
// its links, the marking menu of the Block menu, and what is refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

// Lines "<prefix>1" .. "<prefix>n".
std::vector<std::string> Lines(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

std::vector<std::string> StoredLines(const TestPlatform& tp, int32_t frame) {
  const docstore::FrameRecord f = StoredFrame(tp, frame);
  std::vector<std::string> lines;
  for (int i = 0; i < f.line_count; ++i) lines.push_back(f.lines[static_cast<size_t>(i)]);
  return lines;
}

std::vector<std::string> ShownLines(const TestPlatform& tp, int rows) {
  std::vector<std::string> lines;
  for (int r = 1; r <= rows; ++r) lines.push_back(BodyRow(tp, r));
  return lines;
}

// The cursor's row in the body window.
int BodyCursorRow(const TestPlatform& tp) { return tp.CursorRow() - 2; }

TEST(BlockMarkingTest, DownUpAndEndChooseTheRowsAndWhereTheCursorEnds) {
  // From row 3; the copy is pasted where the marking left the cursor, which shows both the
  // block and that place.
  struct Case {
    const char* marking;
    std::vector<std::string> after_paste;
    int cursor_row;  // after the paste: the last row pasted
  };
  const Case cases[] = {
      {"Down Down Down C-k k", {"L1", "L2", "L3", "L4", "L5", "L3", "L4", "L5", "L9", "L10"}, 8},
      {"Down Down Down End C-k k",
       {"L1", "L2", "L3", "L4", "L5", "L6", "L3", "L4", "L5", "L6"},
       10},
      // Up gives back a row; Up on the first row of the block does nothing; K starts the
      // finish as Ctrl-K does.
      {"Down Down Up Up Up Down k C-k",
       {"L1", "L2", "L3", "L3", "L5", "L6", "L7", "L8", "L9", "L10"},
       4},
      // Up right after End takes back only the End: rows 3 and 4, the cursor on row 5.
      {"Down Down End Up C-k k", {"L1", "L2", "L3", "L4", "L3", "L4", "L7", "L8", "L9", "L10"}, 6},
      // A repeated End does not double the line; Down after End goes on below it.
      {"End End Down End C-k k", {"L1", "L2", "L3", "L4", "L3", "L4", "L7", "L8", "L9", "L10"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marking);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 10)}});
    EditToEnd(tp, std::string("Down Down C-k b ") + c.marking + " c C-k c F10 y");
    EXPECT_EQ(StoredLines(tp, 1), c.after_paste);

    TestPlatform tp2;
    InstallDocument(tp2, {FixtureFrame{Lines("L", 10)}});
    EditUntilIdle(tp2, std::string("Down Down C-k b ") + c.marking + " c C-k c");
    EXPECT_EQ(BodyCursorRow(tp2), c.cursor_row);
  }
}

TEST(BlockMarkingTest, WhereTheCursorStandsOnceTheBlockIsChosen) {
  // From row 3, column 3: without End the cursor stays below the block; after End it goes
  // to column 1 of the next row, and stays on row 20 when the block ends there.
  struct Case {
    std::string keys;
    int row, col;
  };
  const Case cases[] = {
      {"Down Down Down C-k k", 6, 3},
      {"Down Down Down End C-k k", 7, 1},
      {Repeat("Down", 17) + "End C-k k", 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 20)}});
    EditUntilIdle(tp, "Down Down Right Right C-k b " + c.keys + " c");
    EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
    EXPECT_EQ(BodyCursorRow(tp), c.row);
    EXPECT_EQ(tp.CursorCol(), c.col);
  }
}

TEST(BlockMarkingTest, MarkedRowsShowInReverseAndTheEndLeavesNoHighlight) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp, "Down Down C-k b Down Down Down");
  EXPECT_EQ(tp.Text(47, 1, 9), "MarkBlock");
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(tp.Attr(1, row + 2), kReverse) << row;
  EXPECT_EQ(tp.Attr(1, 6 + 2), kNormal);
  EXPECT_EQ(BodyCursorRow(tp), 6);

  // End on row 6 highlights it; Up right after End gives it back in normal colours.
  TestPlatform tp2;
  InstallDocument(tp2, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp2, "Down Down C-k b Down Down Down End");
  EXPECT_EQ(tp2.Attr(1, 6 + 2), kReverse);
  EXPECT_EQ(tp2.CursorCol(), 3);
  TestPlatform tp3;
  InstallDocument(tp3, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp3, "Down Down C-k b Down Down Down End Up");
  EXPECT_EQ(tp3.Attr(1, 6 + 2), kNormal);
  EXPECT_EQ(tp3.Attr(1, 5 + 2), kReverse);
  EXPECT_EQ(BodyCursorRow(tp3), 6);
  EXPECT_EQ(tp3.CursorCol(), 1);

  // The choice: Esc and other keys are ignored; after it the status line is the normal one.
  TestPlatform tp4;
  InstallDocument(tp4, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp4, "Down Down C-k b Down C-k x k Esc Enter x");
  EXPECT_EQ(tp4.Row(1), "Copy     Move     Write");
  TestPlatform tp5;
  InstallDocument(tp5, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp5, "Down Down C-k b Down C-k k C");
  EXPECT_EQ(tp5.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(tp5.Text(47, 1, 9), "         ");
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(tp5.Attr(1, row + 2), kNormal) << row;
  EXPECT_EQ(ShownLines(tp5, 10), Lines("L", 10));
}

TEST(BlockMarkingTest, EscapeCancelsAndForgetsABlockReadyBefore) {
  // A block of rows 1-2 is ready for copying; a second marking is cancelled with Esc, or
  // with Esc after Ctrl-K: the frame shows unchanged and Ctrl-K C does nothing.
  for (const char* cancel : {"Down Esc", "Down C-k x Esc"}) {
    SCOPED_TRACE(cancel);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 10)}});
    EditToEnd(tp,
              std::string("C-k b Down Down C-k k c Down Down C-k b ") + cancel + " C-k c F10 y");
    EXPECT_EQ(StoredLines(tp, 1), Lines("L", 10));
    EXPECT_EQ(tp.beeps(), 0);
  }
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp, "Down C-k b Down Down Esc");
  EXPECT_EQ(ShownLines(tp, 10), Lines("L", 10));
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(tp.Attr(1, row + 2), kNormal) << row;
  EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(BodyCursorRow(tp), 4);
}

TEST(BlockCommandTest, OtherKeysAfterCtrlKAndCommandsWithoutAReadyBlockDoNothing) {
  const char* scripts[] = {"C-k x", "C-k Enter", "C-k F1", "C-k Down", "C-k k",
                           "C-k c", "C-k C-v",   "C-k W",  "C-k C-c"};
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 5)}});
    EditUntilIdle(tp, std::string("Down ") + keys);
    EXPECT_EQ(ShownLines(tp, 6), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", ""}));
    EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
    EXPECT_EQ(BodyCursorRow(tp), 2);
    EXPECT_EQ(tp.CursorCol(), 1);
    EXPECT_EQ(tp.beeps(), 0);
  }
}

TEST(BlockCopyTest, PastesOnceOverTheRowsAtTheCursorWhileTheyFit) {
  // Three lines chosen for Copy, pasted on row 10, 17 or 18 of a full frame.
  struct Case {
    int row;
    bool fits;
  };
  for (const Case c : {Case{10, true}, Case{17, true}, Case{18, false}}) {
    SCOPED_TRACE(c.row);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 20)}});
    const std::string keys = "C-k b Down Down Down C-k k c Ctrl-Home " + Repeat("Down", c.row - 1);
    EditUntilIdle(tp, keys + "C-k c");
    if (!c.fits) {
      EXPECT_EQ(tp.Row(1), "Not Enough Room In Frame For Copy - Press A Key");
      TestPlatform tp2;
      InstallDocument(tp2, {FixtureFrame{Lines("L", 20)}});
      // The block stays ready: after the refusal it still pastes on row 17.
      EditToEnd(tp2, keys + "C-k c Enter Up C-k c F10 y");
      std::vector<std::string> expected = Lines("L", 20);
      for (int i = 0; i < 3; ++i)
        expected[static_cast<size_t>(16 + i)] = "L" + std::to_string(i + 1);
      EXPECT_EQ(StoredLines(tp2, 1), expected);
      continue;
    }
    EXPECT_EQ(BodyCursorRow(tp), c.row + 2);
    std::vector<std::string> expected = Lines("L", 20);
    for (int i = 0; i < 3; ++i) {
      expected[static_cast<size_t>(c.row - 1 + i)] = "L" + std::to_string(i + 1);
    }
    EXPECT_EQ(ShownLines(tp, 20), expected);

    // A second Ctrl-K C does nothing, anywhere.
    TestPlatform tp2;
    InstallDocument(tp2, {FixtureFrame{Lines("L", 20)}});
    EditToEnd(tp2, keys + "C-k c Ctrl-Home C-k c F10 y");
    EXPECT_EQ(StoredLines(tp2, 1), expected);
  }
}

TEST(BlockCopyTest, CopiedLinksLoseTheirMarkersAndTheFrameKeepsThem) {
  const std::string linked = "See " + testing::TextLinkMarkup("Intro") + " and " +
                             testing::ProgramLinkMarkup("run") + " " +
                             testing::DocumentLinkMarkup("Other Doc");
  TestPlatform tp;
  InstallDocument(
      tp, {FixtureFrame{{linked, "plain"}}},
      {{1,
        {docstore::TextLinkLine(1, "Intro", 1), docstore::ProgramLinkLine(1, "run", "ls"),
         docstore::DocumentLinkLine(1, "Other Doc")}}});
  const std::string lnk = tp.ReadFile("1.LNK");
  // The copy goes over the line below it.
  EditToEnd(tp, "C-k b End C-k k c C-k c F10 y");
  EXPECT_EQ(StoredLines(tp, 1), (std::vector<std::string>{linked, "See Intro and run Other Doc"}));
  EXPECT_EQ(tp.ReadFile("1.LNK"), lnk);
}

TEST(BlockMoveTest, CutClosesTheFrameAndInsertsWhereThereIsRoom) {
  // Three lines of a frame of ten are moved into a frame of 17 lines (fits) and one of 18
  // (refused; the block stays ready and then goes into the 17-line frame).
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{Lines("A", 10)}, FixtureFrame{Lines("B", 17)},
                       FixtureFrame{Lines("C", 18)}});
  EditUntilIdle(tp, "Down Down Down C-k b Down Down Down C-k k m");
  EXPECT_EQ(ShownLines(tp, 8),
            (std::vector<std::string>{"A1", "A2", "A3", "A7", "A8", "A9", "A10", ""}));
  EXPECT_EQ(BodyCursorRow(tp), 4);

  TestPlatform tp2;
  InstallDocument(tp2, {FixtureFrame{Lines("A", 10)}, FixtureFrame{Lines("B", 17)},
                        FixtureFrame{Lines("C", 18)}});
  EditUntilIdle(tp2, "Down Down Down C-k b Down Down Down C-k k m PgDn PgDn C-k v");
  EXPECT_EQ(tp2.Row(1), "Not Enough Room In Frame For Move - Press A Key");

  TestPlatform tp3;
  InstallDocument(tp3, {FixtureFrame{Lines("A", 10)}, FixtureFrame{Lines("B", 17)},
                        FixtureFrame{Lines("C", 18)}});
  EditToEnd(tp3,
            "Down Down Down C-k b Down Down Down C-k k m PgDn PgDn C-k v Enter PgUp Down C-k v "
            "C-k v F10 y");
  EXPECT_EQ(StoredLines(tp3, 1),
            (std::vector<std::string>{"A1", "A2", "A3", "A7", "A8", "A9", "A10"}));
  EXPECT_EQ(StoredLines(tp3, 2),
            (std::vector<std::string>{"B1",  "A4",  "A5",  "A6",  "B2",  "B3",  "B4",
                                      "B5",  "B6",  "B7",  "B8",  "B9",  "B10", "B11",
                                      "B12", "B13", "B14", "B15", "B16", "B17"}));
  EXPECT_EQ(StoredLines(tp3, 3), Lines("C", 18));
}

TEST(BlockMoveTest, FullBlockReplacesTheSingleEmptyLineOfAFrame) {
  // All 20 lines of frame 1 are cut, leaving it one empty line; they go into a new frame and,
  // in a second run, back into frame 1 itself (a block without links may go anywhere).
  const std::string cut = "C-k b " + Repeat("Down", 19) + "End C-k k m ";
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{Lines("L", 20)}});
  EditToEnd(tp, cut + "C-Enter C-k v F10 y");
  EXPECT_EQ(StoredLines(tp, 1), std::vector<std::string>{""});
  EXPECT_EQ(StoredLines(tp, 2), Lines("L", 20));

  TestPlatform tp2;
  InstallDocument(tp2, {FixtureFrame{Lines("L", 20)}});
  EditToEnd(tp2, cut + "C-k v F10 y");
  EXPECT_EQ(StoredLines(tp2, 1), Lines("L", 20));

  // A frame whose one line holds text has no room for 20 lines.
  TestPlatform tp3;
  InstallDocument(tp3, {FixtureFrame{Lines("L", 20)}, FixtureFrame{{"text"}}});
  EditUntilIdle(tp3, cut + "PgDn C-k v");
  EXPECT_EQ(tp3.Row(1), "Not Enough Room In Frame For Move - Press A Key");
}

TEST(BlockMoveTest, BlockCutBelowTheTextGoesRightAfterTheLastLine) {
  // The cursor is left on row 8 of a frame of three lines by a cancelled marking; a line
  // typed there is cut as a block and inserted again with the cursor still on row 8: it
  // follows the frame's last line instead of standing apart from it.
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"A", "B", "C"}}});
  EditToEnd(tp, "Down Down C-k b " + Repeat("Down", 5) + "Esc 'xyz' C-k b End C-k k m C-k v F10 y");
  EXPECT_EQ(StoredLines(tp, 1), (std::vector<std::string>{"A", "B", "C", "xyz"}));
}

TEST(BlockMenuTest, MarkingFromTheBlockMenuEndsThroughItsOwnMenu) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp, "Down Esc Right Right Enter Enter Down Down Esc");
  EXPECT_EQ(tp.Row(1), std::string(13, ' ') + "Block");
  EXPECT_EQ(tp.Attr(14, 1), kReverse);
  EXPECT_EQ(tp.Text(14, 3, 12), "\xDA" + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(tp.Text(14, 4, 12), "\xB3 Mark End \xB3");
  EXPECT_EQ(tp.Text(14, 5, 12), "\xB3 Exit     \xB3");
  EXPECT_EQ(tp.Text(14, 6, 12), "\xC0" + std::string(10, '\xC4') + "\xD9");
  EXPECT_EQ(tp.Attr(15, 4), kReverse);
  EXPECT_EQ(tp.Attr(15, 5), kNormal);

  // Down and Up toggle; other keys, Esc included, are ignored; Enter on Mark End finishes
  // (the block is rows 2 and 3), Enter on Exit cancels.
  TestPlatform tp2;
  InstallDocument(tp2, {FixtureFrame{Lines("L", 10)}});
  EditToEnd(tp2,
            "Down Esc Right Right Enter Enter Down Down Esc Down Up Esc x Enter c "
            "Ctrl-End C-k c F10 y");
  EXPECT_EQ(StoredLines(tp2, 1), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6", "L7",
                                                           "L8", "L9", "L2", "L3"}));
  TestPlatform tp3;
  InstallDocument(tp3, {FixtureFrame{Lines("L", 10)}});
  EditUntilIdle(tp3, "Down Esc Right Right Enter Enter Down Down Esc Down Enter");
  EXPECT_EQ(tp3.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(ShownLines(tp3, 10), Lines("L", 10));
  EXPECT_EQ(BodyCursorRow(tp3), 4);

  // Copy and Move from the menu.
  TestPlatform tp4;
  InstallDocument(tp4, {FixtureFrame{Lines("L", 10)}});
  EditToEnd(tp4,
            "C-k b Down C-k k c Ctrl-End Esc Right Right Enter Down Enter "
            "C-k b Down C-k k m Esc Right Right Enter Down Down Enter F10 y");
  EXPECT_EQ(StoredLines(tp4, 1),
            (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L1"}));
}

// A frame 2 holding the text link Intro (to frame 7) and frame 5 without links; other frames
// have text only.
docstore::CatalogueEntry InstallLinkedDocument(TestPlatform& tp) {
  std::vector<FixtureFrame> frames;
  for (int k = 1; k <= 7; ++k) frames.push_back({{"Frame " + std::to_string(k)}});
  frames[1] = {{"Frame 2", "See " + testing::TextLinkMarkup("Intro") + " here", "after"}};
  return InstallDocument(
      tp, frames,
      {{2, {docstore::TextLinkLine(2, "Intro", 7)}}, {4, {docstore::TextLinkLine(4, "Four", 1)}}});
}

TEST(BlockMoveTest, MovedLinkGoesToTheGroupOfItsNewFrame) {
  TestPlatform tp;
  InstallLinkedDocument(tp);
  EditToEnd(tp, "PgDn Down C-k b Down C-k k m PgDn PgDn PgDn C-k v F10 y");
  EXPECT_EQ(StoredLines(tp, 2), (std::vector<std::string>{"Frame 2", "after"}));
  EXPECT_EQ(
      StoredLines(tp, 5),
      (std::vector<std::string>{"See " + testing::TextLinkMarkup("Intro") + " here", "Frame 5"}));
  EXPECT_EQ(tp.ReadFile("1.LNK"),
            testing::LinkFileBytes({{4, {docstore::TextLinkLine(4, "Four", 1)}},
                                    {5, {docstore::TextLinkLine(5, "Intro", 7)}}}));
  const std::vector<int32_t> loc = StoredLocations(tp);
  ASSERT_EQ(loc.size(), 8u);
  EXPECT_EQ(loc[2], 0);
  EXPECT_EQ(loc[4], 3);
  EXPECT_EQ(loc[5], 3 + static_cast<int32_t>(docstore::TextLinkLine(4, "Four", 1).size()) + 2 + 3);
}

TEST(BlockMoveTest, LinkedBlockIsRefusedInItsOwnFrameAndMayComeBackLater) {
  TestPlatform tp;
  InstallLinkedDocument(tp);
  EditUntilIdle(tp, "PgDn Down C-k b Down C-k k m Ctrl-End C-k v");
  EXPECT_EQ(tp.Row(1), "The FROM Frame Cannot Be Equal To The TO Frame - Press A Key");
  EXPECT_EQ(tp.beeps(), 1);

  // Refused, the block stays ready and goes to frame 5; cut there again, it comes back into
  // frame 2 and its link with it.
  TestPlatform tp2;
  InstallLinkedDocument(tp2);
  EditToEnd(tp2,
            "PgDn Down C-k b Down C-k k m Ctrl-End C-k v Enter PgDn PgDn PgDn C-k v "
            "C-k b Down C-k k m PgUp PgUp PgUp Ctrl-End C-k v F10 y");
  EXPECT_EQ(StoredLines(tp2, 2),
            (std::vector<std::string>{
                "Frame 2", "See " + testing::TextLinkMarkup("Intro") + " here", "after"}));
  EXPECT_EQ(StoredLines(tp2, 5), std::vector<std::string>{"Frame 5"});
  EXPECT_EQ(tp2.ReadFile("1.LNK"),
            testing::LinkFileBytes({{2, {docstore::TextLinkLine(2, "Intro", 7)}},
                                    {4, {docstore::TextLinkLine(4, "Four", 1)}}}));
}

TEST(BlockMoveTest, MoveThatWouldOverfillTheDeletionListChangesNothing) {
  // 26 links in 13 lines: more than the 25 deletion entries a session holds.
  std::vector<std::string> lines, defs;
  for (int i = 1; i <= 13; ++i) {
    const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
    lines.push_back(testing::TextLinkMarkup(a) + " " + testing::TextLinkMarkup(b));
    defs.push_back(docstore::TextLinkLine(1, a, 2));
    defs.push_back(docstore::TextLinkLine(1, b, 2));
  }
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{lines}, FixtureFrame{{"two"}}}, {{1, defs}});
  const std::string lnk = tp.ReadFile("1.LNK");
  EditUntilIdle(tp, "C-k b " + Repeat("Down", 13) + "C-k k m");
  EXPECT_EQ(tp.Row(1), "Maximum Deleted Links Entered - Press A Key");

  TestPlatform tp2;
  InstallDocument(tp2, {FixtureFrame{lines}, FixtureFrame{{"two"}}}, {{1, defs}});
  EditToEnd(tp2, "C-k b " + Repeat("Down", 13) + "C-k k m Enter Enter PgDn C-k v F10 y");
  // The frame keeps its lines (and gains the empty row the cursor was left on).
  lines.push_back("");
  EXPECT_EQ(StoredLines(tp2, 1), lines);
  EXPECT_EQ(StoredLines(tp2, 2), std::vector<std::string>{"two"});
  EXPECT_EQ(tp2.ReadFile("1.LNK"), lnk);
}

TEST(BlockMoveTest, MoveWhoseFrameLinksFindNoRoomInTheSessionChangesNothing) {
  // Frame 1 brings 100 definition lines into the session with its move; frame 2's 30 do not
  // fit into the 125 slots any more.
  auto group = [](int32_t frame, const std::string& text, int n) {
    std::vector<std::string> defs;
    for (int i = 0; i < n; ++i)
      defs.push_back(docstore::TextLinkLine(frame, text + std::to_string(i), 3));
    return defs;
  };
  const std::vector<std::string> two = {testing::TextLinkMarkup("b0"), "rest"};
  TestPlatform tp;
  InstallDocument(
      tp,
      {FixtureFrame{{testing::TextLinkMarkup("a0")}}, FixtureFrame{two}, FixtureFrame{{"three"}}},
      {{1, group(1, "a", 100)}, {2, group(2, "b", 30)}});
  const std::string keys = "C-k b Down C-k k m PgDn PgDn C-k v PgUp C-k b Down C-k k m ";
  EditUntilIdle(tp, keys);
  EXPECT_EQ(tp.Row(1), "Link Array is Full - Press A Key");

  TestPlatform tp2;
  InstallDocument(
      tp2,
      {FixtureFrame{{testing::TextLinkMarkup("a0")}}, FixtureFrame{two}, FixtureFrame{{"three"}}},
      {{1, group(1, "a", 100)}, {2, group(2, "b", 30)}});
  EditToEnd(tp2, keys + "Enter Enter PgDn C-k v F10 y");
  EXPECT_EQ(StoredLines(tp2, 2), two);
  // Frame 1's block went to frame 3; frame 2's group is as it was.
  EXPECT_EQ(StoredLines(tp2, 3),
            (std::vector<std::string>{testing::TextLinkMarkup("a0"), "three"}));
  std::vector<std::string> first = group(1, "a", 100);
  first.erase(first.begin());
  EXPECT_EQ(tp2.ReadFile("1.LNK"),
            testing::LinkFileBytes(
                {{1, first}, {2, group(2, "b", 30)}, {3, {docstore::TextLinkLine(3, "a0", 3)}}}));
}

TEST(BlockMoveTest, NewDocumentMovesALinkMadeInTheSession) {
  // fvnew has no link file yet: the link made in frame 1 moves with its line to frame 2.
  TestPlatform tp;
  tp.Keys("'My Notes' Enter Enter 'See Intro' Home Right Right Right Right F4 y " +
          Repeat("Right", 5) + "F4 C-Enter F5 Enter PgUp C-k b End C-k k m PgDn C-k v F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  EXPECT_EQ(StoredLines(tp, 1), std::vector<std::string>{""});
  EXPECT_EQ(StoredLines(tp, 2),
            (std::vector<std::string>{"See " + testing::TextLinkMarkup("Intro"), ""}));
  EXPECT_EQ(tp.ReadFile("1.LNK"), "#\r\n" + docstore::TextLinkLine(2, "Intro", 2) + "\r\n");
}

}  // namespace
}  // namespace fv::editor

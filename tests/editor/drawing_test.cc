// The repeat and box-drawing modes through fvedit: what they write, where the cursor ends, the
// frame's line count, the status indicators, the link-marker refusal and how each mode ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/records.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;
using testing::TextLinkMarkup;
using Lines = std::vector<std::string>;

// The lines become frame 1 of a document catalogued as record 1, which is the frame StoredLines
// reads back and the record the scenario helpers open.
void Install(TestPlatform& tp, Lines lines) {
  InstallDocument(tp, {FixtureFrame{std::move(lines)}});
}

// Cut at LineCount because the record holds more line slots than the frame uses. An empty last
// line still counts, so a line that was added but left blank shows up in the result.
Lines StoredLines(const TestPlatform& tp) {
  const docstore::FrameRecord f = StoredFrame(tp, 1);
  return {f.lines.begin(), f.lines.begin() + docstore::LineCount(f)};
}

// In body coordinates: body row 1 is screen row 3, hence the 2 taken off. Columns are the same in
// both.
std::pair<int, int> Cursor(const TestPlatform& tp) { return {tp.CursorRow() - 2, tp.CursorCol()}; }

std::string Chars(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// The typed * leaves the cursor in column 2; five Rights then fill columns 2 to 6, which makes six
// stars and puts the cursor in column 7.
TEST(RepeatModeTest, RightWritesTheLastKeyAndF2EndsTheMode) {
  TestPlatform tp;
  Install(tp, {""});
  EditUntilIdle(tp, "* F2 " + Repeat("Right", 5));
  EXPECT_EQ(BodyRow(tp, 1), "******");
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 7));
  EXPECT_EQ(tp.Text(26, 1, 6), "Repeat");

  // A second session is needed because the first stopped with the mode still on. Here F2 ends it
  // in column 7, Right skips to column 8, and x lands there, leaving the cursor in column 9.
  TestPlatform ended;
  Install(ended, {""});
  EditUntilIdle(ended, "* F2 " + Repeat("Right", 5) + "F2 Right x");
  EXPECT_EQ(ended.Text(26, 1, 6), "      ");
  // Right only moves again, and x is typed.
  EXPECT_EQ(BodyRow(ended, 1), "****** x");
  EXPECT_EQ(Cursor(ended), std::make_pair(1, 9));
}

// A repeat key overwrites the cell under the cursor and then moves, whereas ordinary typing
// inserts. In the Left case x makes "xabc" with the cursor in column 2, and the first Left
// replaces the a, giving "xxbc". At column 78 Right no longer writes, so one typed dash and 76
// repeated ones give 77.
TEST(RepeatModeTest, WhatIsWrittenAndWhereTheCursorEnds) {
  const std::string digits = "0123456789";
  struct Case {
    const char* name;
    Lines lines;
    std::string keys;
    Lines stored;
    std::pair<int, int> cursor;
  } cases[] = {
      // The scan code of Right is the letter M.
      {"an extended key", {"abc"}, "Right F2 Right", {"aMc"}, {1, 3}},
      {"past the line's end",
       {digits},
       "End " + Repeat("Right", 9) + "F2 Right",
       {digits + std::string(9, ' ') + "M"},
       {1, 21}},
      {"Left stops at column 1", {"abc"}, "x F2 Left Left Left", {"xxbc"}, {1, 1}},
      {"Right stops at column 78",
       {""},
       "- F2 " + Repeat("Right", 80),
       {std::string(77, '-')},
       {1, 78}},
      // Down below the last line adds a line; Up returns without adding one.
      {"Down and Up", {"abc"}, "Right F2 Down Down Up", {"aMc", " M", " M"}, {2, 2}},
      {"Up stops on row 1", {"abc", "def"}, "Down # F2 Up Up", {"abc", "##ef"}, {1, 2}},
      {"Down stops on row 20",
       Lines(20, "x"),
       "C-End End # F2 Down Down",
       [] {
         Lines l(20, "x");
         l[19] = "x#";
         return l;
       }(),
       {20, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    Install(tp, c.lines);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(Cursor(tp), c.cursor) << tp.Screen();
    // The first run stops inside the mode to catch the cursor; this one replays the keys, leaves
    // the mode with F2 and quits, so that the frame is saved and its lines can be compared.
    TestPlatform stored;
    Install(stored, c.lines);
    EditToEnd(stored, c.keys + " F2 F10 y");
    EXPECT_EQ(StoredLines(stored), c.stored);
  }
}

// A refused key neither writes nor moves, so the cursor stays on the marker and the next key is
// refused as well. The counts follow from that: in the long F3 case eight drawing keys, x and Esc
// give 10 beeps.
TEST(DrawingTest, EveryDrawingKeyBeepsOnALinkMarker) {
  const std::string line = "ab" + TextLinkMarkup("Go") + "cd";  // the marker in column 3
  struct Case {
    const char* keys;
    int beeps;
  } cases[] = {
      {"F2 Right Left Up Down F2", 4},
      {"F2 Right F2 Del Backspace", 3},  // deletion stays refused on the marker
      {"F3 s Right Left Up Down Home PgUp PgDn End x Esc F3", 10},
      {"F3 d Right F3 Del", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp, {line, "below"});
    EditToEnd(tp, std::string("Right Right ") + c.keys + " F10 y");
    EXPECT_EQ(tp.beeps(), c.beeps);
    EXPECT_EQ(StoredLines(tp), (Lines{line, "below"}));
  }
}

// From column 2 the repeated Right writes M over the b and steps onto the marker in column 3. The
// single beep expected is that of Del, refused once the mode is over.
TEST(DrawingTest, AModeEndingOnAMarkerLeavesTheLinkProtected) {
  // Right in repeat mode walks onto the marker without a key touching it there.
  const std::string line = "ab" + TextLinkMarkup("Go") + "cd";
  TestPlatform tp;
  Install(tp, {line});
  EditToEnd(tp, "Right F2 Right F2 Del F10 y");
  EXPECT_EQ(StoredLines(tp), (Lines{"aM" + TextLinkMarkup("Go") + "cd"}));
  EXPECT_EQ(tp.beeps(), 1);
}

// A corner key writes its corner and steps on along the box: Home right, PgUp down, PgDn left, End
// up. Starting at row 1, column 3, the keys run along the top to column 7, down to row 3, back to
// column 3 and up, so the cursor ends where it began.
TEST(BoxModeTest, CornersMoveClockwiseAndCloseTheBox) {
  struct Case {
    const char* style;
    int h, v, tl, tr, bl, br;
  } cases[] = {{"s", 196, 179, 218, 191, 192, 217}, {"D", 205, 186, 201, 187, 200, 188}};
  const std::string keys =
      "Home " + Repeat("Right", 3) + "PgUp Down PgDn " + Repeat("Left", 3) + "End Up";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const Lines box = {
        "  " + Chars({c.tl, c.h, c.h, c.h, c.tr}),
        "  " + Chars({c.v, ' ', ' ', ' ', c.v}),
        "  " + Chars({c.bl, c.h, c.h, c.h, c.br}),
    };
    TestPlatform tp;
    Install(tp, {""});
    EditUntilIdle(tp, std::string("Right Right F3 ") + c.style + " " + keys);
    EXPECT_EQ(Cursor(tp), std::make_pair(1, 3));
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(BodyRow(tp, r), box[static_cast<size_t>(r - 1)]);
    EXPECT_EQ(tp.Text(36, 1, 7), "DrawBox");

    TestPlatform stored;
    Install(stored, {""});
    EditToEnd(stored, std::string("Right Right F3 ") + c.style + " " + keys + " F3 F10 y");
    EXPECT_EQ(StoredLines(stored), box);
  }
}

TEST(BoxModeTest, DownPastTheLastLineAddsLines) {
  TestPlatform tp;
  Install(tp, {"a", "b", "c"});
  EditUntilIdle(tp, "Down Down End F3 s Down");
  EXPECT_EQ(Cursor(tp), std::make_pair(4, 2));
  EXPECT_EQ(BodyRow(tp, 3), "c\xB3");

  TestPlatform stored;
  Install(stored, {"a", "b", "c"});
  EditToEnd(stored, "Down Down End F3 s Down Down F3 F10 y");
  EXPECT_EQ(StoredLines(stored), (Lines{"a", "b", "c\xB3", " \xB3", ""}));
}

TEST(BoxModeTest, BoundsOfTheFrame) {
  // Right stops at column 78; the corners never take the cursor past column 80 or row 20;
  // Up and End stop on row 1.
  TestPlatform tp;
  Install(tp, {""});
  // The Rights fill columns 1 to 77 and stop at 78. Home then writes in 78, 79 and 80, and the
  // fourth one rewrites 80 because the cursor cannot go further. End replaces that last corner,
  // which leaves two top-left corners and one bottom-left.
  EditToEnd(tp, "F3 s " + Repeat("Right", 80) + Repeat("Home", 4) + "Up End F3 F10 y");
  EXPECT_EQ(StoredLines(tp), (Lines{std::string(77, '\xC4') + "\xDA\xDA\xC0"}));

  // PgDn in column 1 writes its corner and leaves the cursor there.
  TestPlatform left;
  Install(left, {""});
  EditUntilIdle(left, "F3 s PgDn PgDn");
  EXPECT_EQ(BodyRow(left, 1), "\xD9");
  EXPECT_EQ(Cursor(left), std::make_pair(1, 1));

  Lines full(20, "");
  TestPlatform bottom;
  Install(bottom, full);
  // Both PgUps must hit the same cell: had the first moved the cursor off row 20 or sideways, a
  // second corner or a changed line would show.
  EditToEnd(bottom, "C-End F3 s Down PgUp PgUp F3 F10 y");
  Lines expected = full;
  expected[19] = "\xBF";
  EXPECT_EQ(StoredLines(bottom), expected);
}

TEST(BoxModeTest, EscAtTheStyleQuestionGoesBackToEditing) {
  TestPlatform tp;
  Install(tp, {"abc"});
  EditUntilIdle(tp, "F3");
  EXPECT_EQ(tp.Text(36, 1, 23), "(S)ingle or (D)ouble : ");

  TestPlatform esc;
  Install(esc, {"abc"});
  EditUntilIdle(esc, "F3 x Esc Right y");
  // The 59 columns take in the whole style question, which runs from column 36 to 58, so this also
  // proves that it was wiped and that no mode indicator replaced it.
  EXPECT_EQ(esc.Text(1, 1, 59), " Edit Mode     Insert" + std::string(38, ' '));
  EXPECT_EQ(BodyRow(esc, 1), "aybc");  // x was ignored, Right moved, y was typed
}

// The x typed last tells the two outcomes apart: it appears in the row if Esc ended the mode, and
// is missing if the mode is still on.
TEST(DrawingTest, EscEndsAModeOnlyWhenTheMenuStartedIt) {
  const std::string none(17, ' ');
  // Padded to the 17 columns compared: Repeat starts in column 26 and DrawBox in column 36, ten
  // further on, so a wrong or leftover indicator fails the match too.
  const std::string repeat = "Repeat" + std::string(11, ' ');
  const std::string draw_box = std::string(10, ' ') + "DrawBox";
  struct Case {
    const char* name;
    std::string keys;
    std::string row1;
    std::string indicators;  // columns 26 to 42 of the status line
  } cases[] = {
      {"box from F3", "F3 s Right Esc x", "\xC4", draw_box},
      {"box from the menu", "Esc m Enter Enter s Right Esc x", "\xC4x", none},
      {"repeat from F2", "# F2 Right Esc x", "##", repeat},
      {"repeat from the menu", "Esc m Enter Down Enter # Right Esc x", "#x", none},
      // Esc at the menu's "Enter a character: " starts no mode: Right only moves.
      {"no repeat after Esc at its prompt", "Esc m Enter Down Enter Esc Right x", " x", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    Install(tp, {""});
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(BodyRow(tp, 1), c.row1) << tp.Screen();
    EXPECT_EQ(tp.Text(26, 1, 17), c.indicators);
  }
}

}  // namespace
}  // namespace fv::editor

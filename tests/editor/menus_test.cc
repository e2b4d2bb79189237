// The menu bar and its pull-downs, driven through fvedit with scripted keys: the bar's
// highlight, the boxes and their entries over the frame text, moving between pull-downs,
// Quit, the colour pull-down and saving the colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "editor/editor_scenario.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

// Leading blank included, so File starts at column 2, Mode at 8 and Quit at 58. It ends right
// after Quit because the tests compare it with Row(1) as a whole, with no trailing blanks.
constexpr char kBar[] = " File  Mode  Block  Links  Index  Search  Delete  Other  Quit";

// The pull-downs as the author sees them: bar item, its column, the box's inside.
struct PullDownView {
  const char* name;
  // 1-based screen column of the bar item's first letter and also the first column inside the box,
  // so the box's left border stands at col - 1.
  int col;
  int width;
  // Each label has exactly width characters, outer blanks included, since ExpectPullDown places
  // the borders directly against it.
  std::vector<std::string> labels;
};

// Kept in bar order: an index here equals the number of Right presses from File, and the tests use
// fixed indices such as 5 for Search and 6 for Delete. Quit has no box and so no entry.
const std::vector<PullDownView>& PullDowns() {
  // Each entry with its key right-aligned, the boxes as wide as their longest name and key.
  static const std::vector<PullDownView> kViews = {
      {"File", 2, 28, {" Shell              Ctrl-F1 ", " Edit Document Info  Alt-F8 "}},
      {"Mode", 8, 17, {" Draw Box     F3 ", " Repeat Char  F2 "}},
      {"Block",
       14,
       24,
       {" Mark Begin    Ctrl-K B ", " Copy          Ctrl-K C ", " Move          Ctrl-K V ",
        " Write         Ctrl-K W ", " Read          Ctrl-K R ", " Mark Frame     Ctrl-F6 ",
        " Insert Frame  Ctrl-K I ", " Move Frame    Ctrl-K F "}},
      {"Links",
       21,
       22,
       {" Text              F4 ", " Program           F6 ", " Document     Ctrl-F5 ",
        " Show         Ctrl-F2 ", " Delete            F9 ", " Cancel Link  Ctrl-F4 "}},
      {"Index", 28, 17, {" Add To  Ctrl-F9 ", " View    Alt-F10 "}},
      {"Search",
       35,
       23,
       {" Index        Ctrl-F10 ", " Document     Ctrl-Q F ", " Frame Map      Alt-F3 ",
        " All Documents  Alt-F9 "}},
      {"Delete", 43, 17, {" Absolute     F8 ", " Line     Ctrl-Y ", " Frames  Ctrl-F7 "}},
      {"Other", 51, 8, {" Colors ", " Config "}},
  };
  return kViews;
}

// A frame filled to the edge of the boxes' area, so that a box and what it leaves behind
// show against the text.
std::vector<std::string> FullLines() {
  std::vector<std::string> lines;
  // Each line repeats its own letter, 'a' to 't', so a letter on the screen tells which line is
  // there. Body row 1 is screen row 3, which puts the 'b' line on screen row 4 and the 'd' line on
  // row 6.
  for (int i = 0; i < 20; ++i) lines.push_back(std::string(78, static_cast<char>('a' + i)));
  return lines;
}

// One frame and no links; tests that need other text or links call InstallDocument themselves.
void InstallFull(TestPlatform& tp) { InstallDocument(tp, {FixtureFrame{FullLines()}}); }

// The columns of screen row `row` with attribute `attr`, as "from-to" runs.
std::string Runs(const TestPlatform& tp, int row, uint8_t attr = kReverse) {
  // An empty result means that no column of the row has the attribute, which is how the tests
  // state that an entry is not highlighted.
  std::string runs;
  for (int col = 1; col <= 80; ++col) {
    if (tp.Attr(col, row) != attr) continue;
    // The run is extended while the next column matches, stopping at 80 so that column 81 is not
    // read. Columns 52 to 63 in reverse give "52-63"; two separate runs are joined by a blank.
    int end = col;
    while (end < 80 && tp.Attr(end + 1, row) == attr) ++end;
    if (!runs.empty()) runs += " ";
    runs += std::to_string(col) + "-" + std::to_string(end);
    // The loop's ++col then goes on just past the run, so a run is not reported again in parts.
    col = end;
  }
  return runs;
}

// Writes one run in the format of Runs, so that the two can be compared as text: Span(2, 4) is
// "2-5", the highlight of File.
std::string Span(int col, int length) {
  return std::to_string(col) + "-" + std::to_string(col + length - 1);
}

// The box of pull-down `p` on the screen (top at screen row 3), with entry `highlighted`
// in reverse video and all else normal.
void ExpectPullDown(const TestPlatform& tp, const PullDownView& p, size_t highlighted) {
  SCOPED_TRACE(p.name);
  // Both are border columns. For File, with col 2 and width 28, the borders are at columns 1 and
  // 30 and the entries fill 2 to 29.
  const int left = p.col - 1, right = p.col + p.width;
  const std::string bar(static_cast<size_t>(p.width), '\xC4');
  EXPECT_EQ(tp.Text(left, 3, p.width + 2), "\xDA" + bar + "\xBF") << tp.Screen();
  for (size_t i = 0; i < p.labels.size(); ++i) {
    const int row = 4 + static_cast<int>(i);
    EXPECT_EQ(tp.Text(left, row, p.width + 2), "\xB3" + p.labels[i] + "\xB3") << tp.Screen();
    EXPECT_EQ(tp.Attr(left, row), kNormal);
    EXPECT_EQ(tp.Attr(right, row), kNormal);
    // Runs looks at the whole row, so this also fails when something outside the box is in reverse
    // video, or when the highlight covers a border or only part of the entry.
    EXPECT_EQ(Runs(tp, row), i == highlighted ? Span(p.col, p.width) : "") << "entry " << i;
  }
  const int bottom = 4 + static_cast<int>(p.labels.size());
  EXPECT_EQ(tp.Text(left, bottom, p.width + 2), "\xC0" + bar + "\xD9") << tp.Screen();
  // The frame text beside the box is left as it was.
  EXPECT_EQ(tp.Text(right + 1, 4, 78 - right), std::string(static_cast<size_t>(78 - right), 'b'));
}

// The body shows the frame of FullLines() untouched.
void ExpectFrameShown(const TestPlatform& tp) {
  const std::vector<std::string> lines = FullLines();
  for (int row = 1; row <= 20; ++row) {
    // Comparing the full 78 characters of the 20 lines catches any piece of a box left behind
    // after it closed.
    EXPECT_EQ(BodyRow(tp, row), lines[static_cast<size_t>(row - 1)]) << tp.Screen();
  }
}

// The bar on row 1 with only `name` highlighted; the cursor hidden (as the menu hides it on
// opening) or shown (as Colors leaves it).
void ExpectBar(TestPlatform& tp, const std::string& name, bool cursor_hidden = true) {
  EXPECT_EQ(tp.Row(1), kBar) << tp.Screen();
  // find gives the 0-based place of the blank before the name; one is added to step over the blank
  // and one to count from 1. File is found at 0 and so starts at column 2. The blank keeps the
  // match at the start of a word.
  const size_t col = std::string(kBar).find(" " + name) + 2;
  // Since Runs covers the whole row, a second highlighted item would fail here too.
  EXPECT_EQ(Runs(tp, 1), Span(static_cast<int>(col), static_cast<int>(name.size())));
  EXPECT_EQ(tp.screen().cursor_shape() == platform::CursorShape::kHidden, cursor_hidden);
}

// The bar has nine items: eight Rights go from File to Quit and the ninth wraps to File, while
// Left from File wraps to Quit. Letters jump from any item in either case, and q merely highlights
// Quit without asking. ExpectFrameShown proves that no box opened.
TEST(MenuBarTest, KeysMoveTheBarHighlightWithoutOpeningAPullDown) {
  struct Case {
    std::string keys;
    const char* highlighted;
  } cases[] = {
      {"", "File"},
      {"Right", "Mode"},
      {"Left", "Quit"},
      {Repeat("Right", 8), "Quit"},
      {Repeat("Right", 9), "File"},
      {"Left Left", "Other"},
      {"s", "Search"},
      {"D", "Delete"},
      {"Right Right q", "Quit"},
      {"l b", "Block"},
      {"i", "Index"},
      {"o", "Other"},
      {"m Left f", "File"},
      // Keys without a meaning on the bar.
      {"Down Up x 1 F4", "File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Esc " + c.keys);
    // A fresh platform and document per case, so that no highlight or screen content carries over
    // from the case before.
    TestPlatform tp;
    InstallFull(tp);
    EditUntilIdle(tp, "Esc " + c.keys);
    ExpectBar(tp, c.highlighted);
    ExpectFrameShown(tp);
  }
}

TEST(MenuBarTest, EnterOpensTheHighlightedPullDownWithItsFirstEntryHighlighted) {
  for (size_t i = 0; i < PullDowns().size(); ++i) {
    const PullDownView& p = PullDowns()[i];
    TestPlatform tp;
    InstallFull(tp);
    // The leading Esc opens the menu with File highlighted, so i Rights reach the pull-down with
    // index i.
    EditUntilIdle(tp, "Esc " + Repeat("Right", static_cast<int>(i)) + "Enter");
    ExpectBar(tp, p.name);
    ExpectPullDown(tp, p, 0);
  }
  // A letter only highlights; Enter then opens.
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, "Esc s Enter");
  ExpectBar(tp, "Search");
  ExpectPullDown(tp, PullDowns()[5], 0);
}

// The highlight moves modulo the number of entries. Block has eight: seven Downs reach index 7,
// the eighth returns to 0, and Up from 0 goes to 7. Delete has three, so four Downs end on index
// 1.
TEST(MenuBarTest, UpAndDownWrapWithinAPullDown) {
  struct Case {
    const char* keys;
    size_t pull_down;
    size_t highlighted;
  } cases[] = {
      {"Enter Down", 0, 1},
      {"Enter Down Down", 0, 0},
      {"Enter Up", 0, 1},
      {"Right Right Enter Down Down Down Down Down Down Down", 2, 7},
      {"Right Right Enter Down Down Down Down Down Down Down Down", 2, 0},
      {"Right Right Enter Up", 2, 7},
      {"Right Right Enter Up Up Down", 2, 7},
      {"d Enter Down Down Down Down", 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallFull(tp);
    EditUntilIdle(tp, std::string("Esc ") + c.keys);
    ExpectPullDown(tp, PullDowns()[c.pull_down], c.highlighted);
  }
}

// With a box open, Right and Left open the neighbour's box at its first entry, whatever entry was
// highlighted before. Quit has no box, so arriving there from Other or from File closes the open
// one and leaves just the bar.
TEST(MenuBarTest, RightAndLeftGoToTheNeighbouringPullDownOrOnlyToQuit) {
  struct Case {
    const char* keys;
    const char* highlighted;
    int pull_down;  // -1: none open
  } cases[] = {
      {"Enter Right", "Mode", 1},    {"Enter Down Right Right", "Block", 2},
      {"d Enter Right", "Other", 7}, {"o Enter Left", "Delete", 6},
      {"o Enter Right", "Quit", -1}, {"Enter Left", "Quit", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallFull(tp);
    EditUntilIdle(tp, std::string("Esc ") + c.keys);
    ExpectBar(tp, c.highlighted);
    // Must come before the lookup below, where -1 cast to size_t would index far outside the
    // vector.
    if (c.pull_down < 0) {
      ExpectFrameShown(tp);
      continue;
    }
    const PullDownView& p = PullDowns()[static_cast<size_t>(c.pull_down)];
    ExpectPullDown(tp, p, 0);
    // The box that was open before is gone: left of this one the frame text is back.
    EXPECT_EQ(tp.Text(1, 4, p.col - 2), std::string(static_cast<size_t>(p.col - 2), 'b'));
  }
}

TEST(MenuBarTest, EscClosesThePullDownAndThenTheMenu) {
  TestPlatform tp;
  InstallFull(tp);
  // The first Esc opens the menu and the last closes only the pull-down: the bar stays with Block
  // highlighted. The second session adds one more Esc, which leaves the menu.
  EditUntilIdle(tp, "Esc Right Right Enter Down Esc");
  ExpectBar(tp, "Block");
  ExpectFrameShown(tp);

  TestPlatform closed;
  InstallFull(closed);
  EditUntilIdle(closed, "Esc Right Right Enter Esc Esc");
  EXPECT_EQ(closed.Text(1, 1, 11), " Edit Mode ") << closed.Screen();
  EXPECT_EQ(Runs(closed, 1), "1-11");
  EXPECT_EQ(closed.Row(1).find("File"), std::string::npos);
  EXPECT_EQ(closed.screen().cursor_shape(), platform::CursorShape::kUnderline);
  ExpectFrameShown(closed);
  EXPECT_EQ(closed.Row(24).substr(0, 8), "Frame: 1");
  // Typing goes on where the cursor stood.
  EXPECT_EQ(closed.CursorCol(), 1);
  // Screen row 3, column 1 is the first character of the frame's first line.
  EXPECT_EQ(closed.CursorRow(), 3);
}

// Three sessions, because each script stops at a different point: at the question, after n, and
// after y has ended the editor.
TEST(MenuBarTest, QuitAsksAndNoReturnsToTheBar) {
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, "Esc " + Repeat("Right", 8) + "Enter");
  EXPECT_EQ(tp.Row(1), "Quit Editing (y/n) ?") << tp.Screen();
  EXPECT_NE(tp.screen().cursor_shape(), platform::CursorShape::kHidden);

  TestPlatform no;
  InstallFull(no);
  EditUntilIdle(no, "Esc Left Enter n");
  ExpectBar(no, "Quit");
  ExpectFrameShown(no);

  TestPlatform yes;
  InstallFull(yes);
  // The n returns to the bar with Quit still highlighted, so the next Enter asks again and y then
  // ends the session.
  EditToEnd(yes, "Esc Left Enter n Enter y");
  EXPECT_EQ(StoredFrame(yes, 1).lines[0], FullLines()[0]);
}

TEST(MenuEntryTest, DeleteEntriesWorkOnTheFrameAndCloseTheMenu) {
  TestPlatform line;
  InstallDocument(line, {FixtureFrame{{"one", "two", "three"}}});
  // Down passes Absolute, the first entry, to reach Line, which removes the cursor line without a
  // question; the lines below move up.
  EditUntilIdle(line, "Esc d Enter Down Enter");
  EXPECT_EQ(line.Text(1, 1, 11), " Edit Mode ") << line.Screen();
  EXPECT_EQ(BodyRow(line, 1), "two");
  EXPECT_EQ(BodyRow(line, 2), "three");
  EXPECT_EQ(BodyRow(line, 3), "");
  EXPECT_EQ(line.screen().cursor_shape(), platform::CursorShape::kUnderline);

  TestPlatform asked;
  InstallDocument(asked, {FixtureFrame{{"one", "two"}}});
  EditUntilIdle(asked, "Esc d Enter Enter");
  EXPECT_EQ(asked.Row(1), "Delete This Character (y/n) ?") << asked.Screen();
  EXPECT_NE(asked.screen().cursor_shape(), platform::CursorShape::kHidden);

  TestPlatform stored;
  InstallDocument(stored, {FixtureFrame{{"one", "two"}}});
  // The cursor starts on the 'o' of "one", so y leaves "ne". F10 y then leaves the editor so that
  // the stored frame can be read back.
  EditToEnd(stored, "Esc d Enter Enter y F10 y");
  EXPECT_EQ(StoredFrame(stored, 1).lines[0], "ne");
  EXPECT_EQ(StoredFrame(stored, 1).lines[1], "two");
}

TEST(MenuEntryTest, LinksEntriesMakeAndDeleteLinksAsTheirKeysDo) {
  // The literals are split after the escapes because a hex escape takes in as many hex digits as
  // follow: unsplit, the a, b, c and d of the text would become part of the character code.
  const std::string link =
      "\x11"
      "ab\x10"
      "cd";
  struct Case {
    const char* name;
    std::string line, keys, frame_line, link_file;
  } cases[] = {
      {"Text", "abcd", "Esc l Enter Enter y Right Right F4 F5 Enter", link,
       "#\r\n1@\x11"
       "ab|1\r\n"},
      {"Program", "abcd", "Esc l Enter Down Enter y 'ls' Enter Right Right F6",
       "\xAE"
       "ab\xAF"
       "cd",
       "#\r\n1@\xAE"
       "ab|ls\r\n"},
      {"Delete", link, "Esc l Enter Up Up Enter y", "abcd", "#\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    // Only the Delete case starts with a link. Its markers in the frame text need a matching line
    // in the link file, so both are installed together; the other cases start without links.
    InstallDocument(
        tp, {FixtureFrame{{c.line}}},
        c.line == link
            ? std::map<int32_t, std::vector<std::string>>{{1, {docstore::TextLinkLine(1, "ab", 1)}}}
            : std::map<int32_t, std::vector<std::string>>{});
    EditToEnd(tp, c.keys + " F10 y");
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], c.frame_line);
    EXPECT_EQ(tp.ReadFile("1.LNK"), c.link_file);
  }
  // While marking, the pull-down is gone and the menu has closed.
  TestPlatform marking;
  InstallDocument(marking, {FixtureFrame{{"abcd", "second line", "third line"}}});
  // Only one Right and no F4, so marking is still under way: the opening marker is already in the
  // text and the closing one is not.
  EditUntilIdle(marking, "Esc l Enter Enter y Right");
  EXPECT_EQ(marking.Row(1), "Mark Link - Press F4 To Finish") << marking.Screen();
  EXPECT_EQ(BodyRow(marking, 1),
            "\x11"
            "abcd");
  EXPECT_EQ(BodyRow(marking, 2), "second line");
  EXPECT_EQ(BodyRow(marking, 3), "third line");
  EXPECT_EQ(BodyRow(marking, 4), "");
  EXPECT_FALSE(marking.screen().cursor_shape() == platform::CursorShape::kHidden);
}

TEST(MenuEntryTest, FileShellRunsTheCommandInterpreter) {
  TestPlatform tp;
  InstallFull(tp);
  // Shell is the first entry of File, hence two Enters after Esc. The F10 y that follows shows
  // that the editor goes on reading keys once the command has returned.
  EditToEnd(tp, "Esc Enter Enter F10 y");
  EXPECT_EQ(tp.child_commands().size(), 1u);
  EXPECT_EQ(tp.suspends(), 1);
}

// Other, Colors: Esc, Other, Enter (its pull-down), Enter (Colors).
constexpr char kColors[] = "Esc o Enter Enter ";

TEST(ColorMenuTest, OpensOverTheOtherPullDownWithForegroundHighlighted) {
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, kColors);
  // Box at screen row 5, columns 51 to 64; entries on rows 6 and 7 from column 52.
  const std::string bar(12, '\xC4');
  // The box covers the Other pull-down from row 5 down, hiding Config and the bottom border; row 4
  // with Colors stays visible.
  EXPECT_EQ(tp.Text(51, 5, 14), "\xDA" + bar + "\xBF") << tp.Screen();
  EXPECT_EQ(tp.Text(51, 6, 14), "\xB3 Foreground \xB3");
  EXPECT_EQ(tp.Text(51, 7, 14), "\xB3 Background \xB3");
  EXPECT_EQ(tp.Text(51, 8, 14), "\xC0" + bar + "\xD9");
  EXPECT_EQ(Runs(tp, 6), "52-63");
  EXPECT_EQ(Runs(tp, 7), "");
  // The Other pull-down's top rows still show, Colors highlighted.
  EXPECT_EQ(tp.Text(50, 4, 10), "\xB3 Colors \xB3");
  EXPECT_EQ(Runs(tp, 4), "51-58");
  // Colors is an entry like the others: the cursor is shown again when it runs.
  EXPECT_NE(tp.screen().cursor_shape(), platform::CursorShape::kHidden);

  TestPlatform down;
  InstallFull(down);
  EditUntilIdle(down, std::string(kColors) + "Down");
  EXPECT_EQ(Runs(down, 6), "");
  EXPECT_EQ(Runs(down, 7), "52-63");
}

TEST(ColorMenuTest, ForegroundStepsThroughSixteenColoursBackToItsStart) {
  struct Case {
    int enters;
    uint8_t text_attr;  // of the frame text after Esc redrew the screen
  } cases[] = {{1, 0x08}, {8, 0x0F}, {9, 0x00}, {16, 0x07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enters);
    TestPlatform tp;
    InstallFull(tp);
    EditUntilIdle(tp, kColors + Repeat("Enter", c.enters) + "Esc");
    // Column 70 lies right of both boxes, the colour box ending at column 64, so this is frame
    // text. The next check takes the status row.
    EXPECT_EQ(tp.Attr(70, 3), c.text_attr) << tp.Screen();
    EXPECT_EQ(tp.Attr(1, 24), c.text_attr);
  }
}

TEST(ColorMenuTest, ForegroundIsShownAtOnceOnItsLabel) {
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, std::string(kColors) + "Enter Enter");
  // Text colour 9 on 0, reversed: text 0 on background 9, shown as 1.
  EXPECT_EQ(tp.Attr(52, 6), 0x10) << tp.Screen();
  EXPECT_EQ(tp.Attr(63, 6), 0x10);
  EXPECT_EQ(tp.Text(52, 6, 12), " Foreground ");
}

// No Esc is pressed here: unlike a foreground step, whose effect is checked on its label or after
// Esc, a background step shows in the whole body at once.
TEST(ColorMenuTest, BackgroundRedrawsTheBodyAndBothPullDowns) {
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, std::string(kColors) + "Down Enter");
  // Blue background: the frame text and the cleared body in 7 on 1, both boxes again.
  EXPECT_EQ(tp.Attr(70, 3), 0x17) << tp.Screen();
  EXPECT_EQ(tp.Attr(70, 22), 0x17);
  EXPECT_EQ(BodyRow(tp, 20), FullLines()[19]);
  EXPECT_EQ(tp.Text(50, 4, 10), "\xB3 Colors \xB3");
  EXPECT_EQ(tp.Text(51, 7, 14), "\xB3 Background \xB3");
  // One step takes the background from 0 to 1, so normal text is 0x17 and its reverse 0x71, the
  // value to pass to Runs in place of the default. The highlight stays on Background.
  EXPECT_EQ(Runs(tp, 7, 0x71), "52-63");
  EXPECT_EQ(Runs(tp, 6, 0x71), "");
}

TEST(ColorMenuTest, EscRedrawsTheScreenAndReturnsToTheOtherPullDown) {
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, std::string(kColors) + "Down Enter Esc");
  EXPECT_EQ(tp.Row(1), kBar) << tp.Screen();
  EXPECT_EQ(Runs(tp, 1, 0x71), "51-55");
  EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(Runs(tp, 2, 0x17), "1-80");
  EXPECT_EQ(tp.Row(24).substr(0, 8), "Frame: 1");
  EXPECT_EQ(Runs(tp, 24, 0x17), "1-80");
  // The Other pull-down again with Colors highlighted, the colour pull-down gone.
  EXPECT_EQ(tp.Text(50, 4, 10), "\xB3 Colors \xB3");
  EXPECT_EQ(Runs(tp, 4, 0x71), "51-58");
  EXPECT_EQ(tp.Text(50, 6, 10), "\xC0" + std::string(8, '\xC4') + "\xD9");
  // The colour box reached to column 64 on this row, so the 'd' line showing from column 60 proves
  // that it was erased.
  EXPECT_EQ(tp.Text(60, 6, 10), std::string(10, 'd'));

  // Enter on Colors opens the colour pull-down again, Down then Config.
  TestPlatform again;
  InstallFull(again);
  EditUntilIdle(again, std::string(kColors) + "Esc Enter");
  EXPECT_EQ(again.Text(51, 6, 14), "\xB3 Foreground \xB3") << again.Screen();
}

// The arrows act as they do from the Other pull-down itself: its neighbours are Quit and Delete.
// ExpectBar gets false because Colors has already shown the cursor again.
TEST(ColorMenuTest, RightHighlightsQuitAndLeftOpensDelete) {
  TestPlatform right;
  InstallFull(right);
  EditUntilIdle(right, std::string(kColors) + "Right");
  ExpectBar(right, "Quit", false);
  ExpectFrameShown(right);

  TestPlatform left;
  InstallFull(left);
  EditUntilIdle(left, std::string(kColors) + "Down Left");
  ExpectBar(left, "Delete", false);
  ExpectPullDown(left, PullDowns()[6], 0);
  // Below the Delete box the colour box has gone.
  EXPECT_EQ(left.Text(51, 8, 14), std::string(14, 'f'));
}

TEST(ColorMenuTest, ColoursLastTheSessionWithoutConfigAndWriteNoFile) {
  TestPlatform tp;
  InstallFull(tp);
  // Enter steps the text colour to 8; the three Escs close the colour pull-down, the Other
  // pull-down and the menu in turn.
  EditUntilIdle(tp, std::string(kColors) + "Enter Esc Esc Esc");
  EXPECT_EQ(tp.Attr(70, 3), 0x08) << tp.Screen();
  EXPECT_EQ(Runs(tp, 1, 0x00), "1-11");  // " Edit Mode " reversed: 0 on 8, shown on 0
  EXPECT_FALSE(tp.Exists("FV.CFG"));
}

// Other, Config.
constexpr char kConfig[] = "Esc o Enter Down Enter ";

TEST(ConfigTest, SavesBothColoursInTwoBytes) {
  TestPlatform tp;
  InstallFull(tp);
  // Background stepped to 9: the file keeps 9, the screen shows 1.
  EditUntilIdle(tp, std::string(kColors) + "Enter Down " + Repeat("Enter", 9) + "Esc Down Enter");
  EXPECT_EQ(tp.Row(1), "Save configuration? (Y/N)") << tp.Screen();
  EXPECT_NE(tp.screen().cursor_shape(), platform::CursorShape::kHidden);
  EXPECT_FALSE(tp.Exists("FV.CFG"));

  TestPlatform saved;
  InstallFull(saved);
  EditUntilIdle(saved,
                std::string(kColors) + "Enter Down " + Repeat("Enter", 9) + "Esc Down Enter y");
  EXPECT_EQ(saved.Row(1), "Configuration Saved - Press A Key...") << saved.Screen();
  // Text colour first, then background, one raw byte each. The file holds the full 9, although the
  // attribute below shows background 1.
  EXPECT_EQ(saved.ReadFile("FV.CFG"), std::string("\x08\x09", 2));
  EXPECT_EQ(saved.Attr(70, 3), 0x18);
}

TEST(ConfigTest, AfterTheAnswerTheMenuStaysOnConfig) {
  // After y a message waits for a key, which the Enter supplies; after n no message follows, so no
  // further key is needed.
  for (const char* keys : {"y Enter", "n"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    InstallFull(tp);
    EditUntilIdle(tp, std::string(kConfig) + keys);
    // The default third argument applies: after Config the cursor is hidden again, whereas Colors
    // leaves it shown.
    ExpectBar(tp, "Other");
    EXPECT_EQ(tp.Text(50, 5, 10), "\xB3 Config \xB3");
    EXPECT_EQ(Runs(tp, 5), "51-58");
    EXPECT_EQ(Runs(tp, 4), "");
    EXPECT_EQ(tp.Exists("FV.CFG"), keys[0] == 'y');
  }
  // Enter and Esc do not answer the question.
  TestPlatform tp;
  InstallFull(tp);
  // N answers in upper case as well. The last two Escs close the pull-down and then the menu.
  EditUntilIdle(tp, std::string(kConfig) + "Enter Esc N Esc Esc");
  EXPECT_EQ(tp.Text(1, 1, 11), " Edit Mode ") << tp.Screen();
  EXPECT_FALSE(tp.Exists("FV.CFG"));
}

TEST(ConfigTest, AFileThatCannotBeCreatedIsReported) {
  TestPlatform tp;
  InstallFull(tp);
  // A directory of that name makes creating the file fail without any change to permissions.
  std::filesystem::create_directory(tp.Path("FV.CFG"));
  const int beeps_before = tp.beeps();
  EditUntilIdle(tp, std::string(kConfig) + "y");
  EXPECT_EQ(tp.Row(1), "Error Creating Configuration File - Press A Key...") << tp.Screen();
  EXPECT_GT(tp.beeps(), beeps_before);

  TestPlatform after;
  InstallFull(after);
  std::filesystem::create_directory(after.Path("FV.CFG"));
  // The x answers the message, after which the menu is back on Config just as after a successful
  // save.
  EditUntilIdle(after, std::string(kConfig) + "y x");
  ExpectBar(after, "Other");
  EXPECT_EQ(Runs(after, 5), "51-58");
}

// The menu on a session state set up by hand, for the flags that decide whether an entry
// runs.
struct MenuOnState {
  // Members are built in the order of their declaration, not of this list: tp must stay declared
  // before s, because s is made from its platform.
  MenuOnState() : s(tp.platform()) {
    s.ui.InitScreen();
    s.line_count = 3;
    for (int i = 0; i < 3; ++i)
      s.frame.lines[static_cast<size_t>(i)] = "line " + std::to_string(i + 1);
    s.cursor_line = s.frame.lines[0];
  }
  // Runs the menu on `keys`; false when it was still waiting for a key as they ran out.
  bool Run(std::string_view keys) {
    tp.Keys(keys);
    try {
      EditorMenu(s);
      return true;
    } catch (const testing::ScriptExhausted&) {
      return false;
    }
  }
  TestPlatform tp;
  EditorState s;
};

TEST(MenuStateTest, MenuModeLastsFromOpeningToClosing) {
  MenuOnState m;
  EXPECT_FALSE(m.Run("Right Enter"));
  EXPECT_TRUE(m.s.menu_mode);
  // The exception has unwound the first call, leaving menu_mode set. This is a new call of
  // EditorMenu on the same state, and its normal return is what clears the flag.
  EXPECT_TRUE(m.Run("Esc Esc"));
  EXPECT_FALSE(m.s.menu_mode);
  EXPECT_EQ(m.tp.Text(1, 1, 11), " Edit Mode ") << m.tp.Screen();
  EXPECT_EQ(m.tp.screen().cursor_shape(), platform::CursorShape::kUnderline);
}

// The flags are set by hand to miss each entry's condition. Run returning true shows that the menu
// closed by itself without waiting for another key, and the pending block action must come through
// unchanged.
TEST(MenuStateTest, EntriesWhoseConditionsFailCloseTheMenuWithoutAction) {
  struct Case {
    const char* name;
    const char* keys;
    BlockAction block;
    bool link_pending;
  } cases[] = {
      {"Move without a block", "b Enter Down Down Enter", BlockAction::kNone, false},
      {"Move with a block for copying", "b Enter Down Down Enter", BlockAction::kCopy, false},
      {"Write with a block for moving", "b Enter Down Down Down Enter", BlockAction::kMove, false},
      {"Read while a link is pending", "b Enter Down Down Down Down Enter", BlockAction::kNone,
       true},
      {"Delete link while a link is pending", "l Enter Up Up Enter", BlockAction::kNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuOnState m;
    m.s.block.pending_block_action = c.block;
    // Set in every case, so that a refusal comes from the kind of action or the pending link and
    // not from an empty block.
    m.s.block.block_line_count = 3;
    m.s.link_session.link_pending = c.link_pending;
    m.s.link_session.pending_link_text = "Intro";
    EXPECT_TRUE(m.Run(c.keys)) << m.tp.Screen();
    EXPECT_FALSE(m.s.menu_mode);
    EXPECT_EQ(m.s.block.pending_block_action, c.block);
    EXPECT_EQ(m.tp.Row(1), c.link_pending ? "F5 To Link From Intro" : " Edit Mode     Insert")
        << m.tp.Screen();
    // The pull-down does not stay over the text.
    EXPECT_EQ(BodyRow(m.tp, 3), "line 3");
    // The Block box reached well below the frame's three lines, so a remnant of it would show in
    // this empty row.
    EXPECT_EQ(BodyRow(m.tp, 4), "");
  }
}

// A frame takes 20 lines: 17 + 3 fits and 18 + 3 does not. A frame whose single line is empty
// counts as 0, so a block of 20 fits; with "x" in that line the sum is 21.
TEST(MenuStateTest, MoveIsRefusedWhenTheBlockDoesNotFit) {
  struct Case {
    int line_count;
    const char* cursor_line;
    int block_lines;
    bool fits;
  } cases[] = {
      {17, "x", 3, true},
      {18, "x", 3, false},
      {1, "", 20, true},  // the block replaces the single empty line
      {1, "x", 20, false},
  };
  constexpr char kMove[] = "b Enter Down Down Enter ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_count);
    SCOPED_TRACE(c.cursor_line);
    // Builds an identical state each time, since a refused case is run twice: once stopping at the
    // message and once with a key that answers it.
    auto make = [&c] {
      auto m = std::make_unique<MenuOnState>();
      m->s.line_count = c.line_count;
      m->s.cursor_line = c.cursor_line;
      m->s.block.pending_block_action = BlockAction::kMove;
      m->s.block.block_line_count = c.block_lines;
      return m;
    };
    auto asked = make();
    const bool returned = asked->Run(kMove);
    if (c.fits) {
      // For a block that fits, just the absence of the message is checked; what the move then does
      // to the frame is not examined here.
      EXPECT_FALSE(asked->tp.ScreenHas("Not Enough Room")) << asked->tp.Screen();
      continue;
    }
    EXPECT_FALSE(returned);
    EXPECT_EQ(asked->tp.Row(1), "Not Enough Room In Frame For Move - Press A Key")
        << asked->tp.Screen();
    auto answered = make();
    EXPECT_TRUE(answered->Run(std::string(kMove) + "x"));
    EXPECT_EQ(answered->tp.Text(1, 1, 11), " Edit Mode ") << answered->tp.Screen();
    // The refusal keeps the block pending.
    EXPECT_EQ(answered->s.block.pending_block_action, BlockAction::kMove);
  }
}

TEST(MenuStateTest, IndexSearchWaitsWhileTheIndexIsBeingUpdated) {
  MenuOnState m;
  m.s.index_session.index_changed = true;
  // Index is the first entry of Search. Without a further key the menu waits at the message; the x
  // in the second run dismisses it and the menu closes.
  EXPECT_FALSE(m.Run("s Enter Enter"));
  EXPECT_EQ(m.tp.Row(1), "Index Is Being Updated, Cannot Search - Press A Key") << m.tp.Screen();

  MenuOnState after;
  after.s.index_session.index_changed = true;
  EXPECT_TRUE(after.Run("s Enter Enter x"));
  EXPECT_EQ(after.tp.Text(1, 1, 11), " Edit Mode ") << after.tp.Screen();
  EXPECT_EQ(BodyRow(after.tp, 1), "line 1");
  EXPECT_EQ(BodyRow(after.tp, 2), "line 2");
}

TEST(MenuStateTest, RepeatCharTakesTheNextKey) {
  MenuOnState m;
  EXPECT_FALSE(m.Run("m Enter Down Enter"));
  EXPECT_EQ(m.tp.Row(1), "Enter a character:") << m.tp.Screen();
  // The prompt is 18 characters long, so the cursor stands one blank after it.
  EXPECT_EQ(m.tp.CursorCol(), 20);
  EXPECT_EQ(m.tp.CursorRow(), 1);
  EXPECT_NE(m.tp.screen().cursor_shape(), platform::CursorShape::kHidden);
  // The pull-down is gone before the question.
  EXPECT_EQ(BodyRow(m.tp, 2), "line 2");

  MenuOnState extended;
  extended.Run("m Enter Down Enter F5");
  // A function key is stored by its scan code and a character key as itself. Run's result is
  // ignored in both cases, as only the stored key matters.
  EXPECT_EQ(extended.s.repeat_char, platform::scan::kF5);
  MenuOnState typed;
  typed.Run("m Enter Down Enter x");
  EXPECT_EQ(typed.s.repeat_char, 'x');

  // Esc gives up the repeat mode; the menu closes.
  MenuOnState esc;
  EXPECT_TRUE(esc.Run("m Enter Down Enter Esc"));
  EXPECT_EQ(esc.tp.Text(1, 1, 11), " Edit Mode ") << esc.tp.Screen();
  EXPECT_FALSE(esc.s.show_repeat);
}

TEST(MenuStateTest, QuitDoesNothingWhileALinkIsPending) {
  MenuOnState m;
  m.s.link_session.link_pending = true;
  // Run returns false because the menu keeps waiting on the bar with Quit highlighted. This
  // differs from the pull-down entries, which close the menu when their condition fails.
  EXPECT_FALSE(m.Run("q Enter"));
  EXPECT_FALSE(m.s.quit);
  EXPECT_EQ(m.tp.Row(1), kBar) << m.tp.Screen();
  EXPECT_EQ(Runs(m.tp, 1), "58-61");
  EXPECT_EQ(m.tp.screen().cursor_shape(), platform::CursorShape::kHidden);
}

}  // namespace
}  // namespace fv::editor

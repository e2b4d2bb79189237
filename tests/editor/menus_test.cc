// The menu bar and its pull-downs, driven through fvedit with scripted keys: the bar's
// highlight, the boxes and their entries over the frame text, moving between pull-downs,
// Quit, the colour pull-down and saving the colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_scenario.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

constexpr char kBar[] = " File  Mode  Block  Links  Index  Search  Delete  Other  Quit";

// The pull-downs as the author sees them: bar item, its column, the box's inside.
struct PullDownView {
  const char* name;
  int col;
  int width;
  std::vector<std::string> labels;
};

const std::vector<PullDownView>& PullDowns() {
  static const std::vector<PullDownView> kViews = {
      {"File", 2, 20, {" Shell              ", " Edit Document Info "}},
      {"Mode", 8, 13, {" Draw Box    ", " Repeat Char "}},
      {"Block",
       14,
       12,
       {" Mark Begin ", " Copy       ", " Move       ", " Write      ", " Read       ",
        " Mark Frame "}},
      {"Links", 21, 10, {" Text     ", " Program  ", " Document ", " Show     ", " Delete   "}},
      {"Index", 28, 8, {" Add To ", " View   "}},
      {"Search", 35, 10, {" Index    ", " Document "}},
      {"Delete", 43, 10, {" Absolute ", " Line     ", " Frames   "}},
      {"Other", 51, 8, {" Colors ", " Config "}},
  };
  return kViews;
}

// A frame filled to the edge of the boxes' area, so that a box and what it leaves behind
// show against the text.
std::vector<std::string> FullLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(std::string(78, static_cast<char>('a' + i)));
  return lines;
}

void InstallFull(TestPlatform& tp) { InstallDocument(tp, {FixtureFrame{FullLines()}}); }

// The columns of screen row `row` with attribute `attr`, as "from-to" runs.
std::string Runs(const TestPlatform& tp, int row, uint8_t attr = kReverse) {
  std::string runs;
  for (int col = 1; col <= 80; ++col) {
    if (tp.Attr(col, row) != attr) continue;
    int end = col;
    while (end < 80 && tp.Attr(end + 1, row) == attr) ++end;
    if (!runs.empty()) runs += " ";
    runs += std::to_string(col) + "-" + std::to_string(end);
    col = end;
  }
  return runs;
}

std::string Span(int col, int length) {
  return std::to_string(col) + "-" + std::to_string(col + length - 1);
}

// The box of pull-down `p` on the screen (top at screen row 3), with entry `highlighted`
// in reverse video and all else normal.
void ExpectPullDown(const TestPlatform& tp, const PullDownView& p, size_t highlighted) {
  SCOPED_TRACE(p.name);
  const int left = p.col - 1, right = p.col + p.width;
  const std::string bar(static_cast<size_t>(p.width), '\xC4');
  EXPECT_EQ(tp.Text(left, 3, p.width + 2), "\xDA" + bar + "\xBF") << tp.Screen();
  for (size_t i = 0; i < p.labels.size(); ++i) {
    const int row = 4 + static_cast<int>(i);
    EXPECT_EQ(tp.Text(left, row, p.width + 2), "\xB3" + p.labels[i] + "\xB3") << tp.Screen();
    EXPECT_EQ(tp.Attr(left, row), kNormal);
    EXPECT_EQ(tp.Attr(right, row), kNormal);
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
    EXPECT_EQ(BodyRow(tp, row), lines[static_cast<size_t>(row - 1)]) << tp.Screen();
  }
}

// The bar on row 1 with only `name` highlighted; the cursor hidden.
void ExpectBar(TestPlatform& tp, const std::string& name) {
  EXPECT_EQ(tp.Row(1), kBar) << tp.Screen();
  const size_t col = std::string(kBar).find(" " + name) + 2;
  EXPECT_EQ(Runs(tp, 1), Span(static_cast<int>(col), static_cast<int>(name.size())));
  EXPECT_EQ(tp.screen().cursor_shape(), platform::CursorShape::kHidden);
}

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

TEST(MenuBarTest, UpAndDownWrapWithinAPullDown) {
  struct Case {
    const char* keys;
    size_t pull_down;
    size_t highlighted;
  } cases[] = {
      {"Enter Down", 0, 1},
      {"Enter Down Down", 0, 0},
      {"Enter Up", 0, 1},
      {"Right Right Enter Down Down Down Down Down", 2, 5},
      {"Right Right Enter Down Down Down Down Down Down", 2, 0},
      {"Right Right Enter Up", 2, 5},
      {"Right Right Enter Up Up Down", 2, 5},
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
  EXPECT_EQ(closed.CursorRow(), 3);
}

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
  EditToEnd(yes, "Esc Left Enter n Enter y");
  EXPECT_EQ(StoredFrame(yes, 1).lines[0], FullLines()[0]);
}

// Other, Colors: Esc, Other, Enter (its pull-down), Enter (Colors).
constexpr char kColors[] = "Esc o Enter Enter ";

TEST(ColorMenuTest, OpensOverTheOtherPullDownWithForegroundHighlighted) {
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, kColors);
  // Box at screen row 5, columns 51 to 64; entries on rows 6 and 7 from column 52.
  const std::string bar(12, '\xC4');
  EXPECT_EQ(tp.Text(51, 5, 14), "\xDA" + bar + "\xBF") << tp.Screen();
  EXPECT_EQ(tp.Text(51, 6, 14), "\xB3 Foreground \xB3");
  EXPECT_EQ(tp.Text(51, 7, 14), "\xB3 Background \xB3");
  EXPECT_EQ(tp.Text(51, 8, 14), "\xC0" + bar + "\xD9");
  EXPECT_EQ(Runs(tp, 6), "52-63");
  EXPECT_EQ(Runs(tp, 7), "");
  // The Other pull-down's top rows still show, Colors highlighted.
  EXPECT_EQ(tp.Text(50, 4, 10), "\xB3 Colors \xB3");
  EXPECT_EQ(Runs(tp, 4), "51-58");
  EXPECT_EQ(tp.screen().cursor_shape(), platform::CursorShape::kHidden);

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
  EXPECT_EQ(tp.Text(60, 6, 10), std::string(10, 'd'));

  // Enter on Colors opens the colour pull-down again, Down then Config.
  TestPlatform again;
  InstallFull(again);
  EditUntilIdle(again, std::string(kColors) + "Esc Enter");
  EXPECT_EQ(again.Text(51, 6, 14), "\xB3 Foreground \xB3") << again.Screen();
}

TEST(ColorMenuTest, RightHighlightsQuitAndLeftOpensDelete) {
  TestPlatform right;
  InstallFull(right);
  EditUntilIdle(right, std::string(kColors) + "Right");
  ExpectBar(right, "Quit");
  ExpectFrameShown(right);

  TestPlatform left;
  InstallFull(left);
  EditUntilIdle(left, std::string(kColors) + "Down Left");
  ExpectBar(left, "Delete");
  ExpectPullDown(left, PullDowns()[6], 0);
  // Below the Delete box the colour box has gone.
  EXPECT_EQ(left.Text(51, 8, 14), std::string(14, 'f'));
}

TEST(ColorMenuTest, ColoursLastTheSessionWithoutConfigAndWriteNoFile) {
  TestPlatform tp;
  InstallFull(tp);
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
  EXPECT_EQ(saved.ReadFile("FV.CFG"), std::string("\x08\x09", 2));
  EXPECT_EQ(saved.Attr(70, 3), 0x18);
}

TEST(ConfigTest, AfterTheAnswerTheMenuStaysOnConfig) {
  for (const char* keys : {"y Enter", "n"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    InstallFull(tp);
    EditUntilIdle(tp, std::string(kConfig) + keys);
    ExpectBar(tp, "Other");
    EXPECT_EQ(tp.Text(50, 5, 10), "\xB3 Config \xB3");
    EXPECT_EQ(Runs(tp, 5), "51-58");
    EXPECT_EQ(Runs(tp, 4), "");
    EXPECT_EQ(tp.Exists("FV.CFG"), keys[0] == 'y');
  }
  // Enter and Esc do not answer the question.
  TestPlatform tp;
  InstallFull(tp);
  EditUntilIdle(tp, std::string(kConfig) + "Enter Esc N Esc Esc");
  EXPECT_EQ(tp.Text(1, 1, 11), " Edit Mode ") << tp.Screen();
  EXPECT_FALSE(tp.Exists("FV.CFG"));
}

TEST(ConfigTest, AFileThatCannotBeCreatedIsReported) {
  TestPlatform tp;
  InstallFull(tp);
  std::filesystem::create_directory(tp.Path("FV.CFG"));
  const int beeps_before = tp.beeps();
  EditUntilIdle(tp, std::string(kConfig) + "y");
  EXPECT_EQ(tp.Row(1), "Error Creating Configuration File - Press A Key...") << tp.Screen();
  EXPECT_GT(tp.beeps(), beeps_before);

  TestPlatform after;
  InstallFull(after);
  std::filesystem::create_directory(after.Path("FV.CFG"));
  EditUntilIdle(after, std::string(kConfig) + "y x");
  ExpectBar(after, "Other");
  EXPECT_EQ(Runs(after, 5), "51-58");
}

}  // namespace
}  // namespace fv::editor

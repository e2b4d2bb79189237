// The lazily read list: what it reads when, scrolling through kept lines, and the refusal
// when the next line does not fit in its memory.
#include "toolkit/lazy_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_platform.h"

namespace fv::toolkit {
namespace {

using fv::testing::TestPlatform;
using Move = LazyList::Move;

constexpr uint8_t kNormal = 0x07, kReverse = 0x70;

// A source of `lines` lines "line N" that counts what was taken from it.
struct Source {
  int lines = 0;
  int read = 0;
  NextLine Reader() {
    return [this](std::string* line) {
      if (read >= lines) return false;
      *line = "line " + std::to_string(++read);
      return true;
    };
  }
};

class LazyListTest : public ::testing::Test {
 protected:
  LazyListTest() : ui(tp.platform()) { ui.InitScreen(); }
  // Body row `row` shows "line n", selected or not.
  void ExpectRow(int row, int n, bool selected = false) {
    EXPECT_EQ(tp.Row(2 + row), "line " + std::to_string(n)) << "row " << row;
    EXPECT_EQ(tp.Attr(1, 2 + row), selected ? kReverse : kNormal) << "row " << row;
  }
  TestPlatform tp;
  Ui ui;
};

TEST_F(LazyListTest, ShortSourceSelectsItsLastLineAndGoesNoFurther) {
  Source src{7};
  LazyList list(ui, src.Reader(), 1 << 20);
  list.Open();
  for (int n = 1; n <= 6; ++n) ExpectRow(n, n);
  ExpectRow(7, 7, true);
  EXPECT_EQ(tp.Row(10), "");
  EXPECT_EQ(list.Down(), Move::kNone);
  EXPECT_EQ(list.Up(), Move::kMoved);
  ExpectRow(6, 6, true);
  ExpectRow(7, 7);
  EXPECT_EQ(list.selected(), "line 6");
  EXPECT_EQ(list.row(), 6);
}

TEST_F(LazyListTest, LongSourceIsReadOnlyAsFarAsTheUserScrolls) {
  Source src{60};
  LazyList list(ui, src.Reader(), 1 << 20);
  list.Open();
  EXPECT_EQ(src.read, 20);  // not one line ahead
  ExpectRow(1, 1);
  ExpectRow(20, 20, true);

  EXPECT_EQ(list.Down(), Move::kMoved);
  EXPECT_EQ(src.read, 21);
  ExpectRow(1, 2);
  ExpectRow(19, 20);
  ExpectRow(20, 21, true);

  // Back to the top: row 1 scrolls the kept lines in again.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Up(), Move::kMoved);
  ExpectRow(1, 1, true);
  ExpectRow(20, 20);
  EXPECT_EQ(list.Up(), Move::kNone);

  // Down to row 20 and on: the kept line 21 comes before anything new is read.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, 21, true);
  EXPECT_EQ(src.read, 21);
  EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, 22, true);
  EXPECT_EQ(src.read, 22);
  EXPECT_EQ(list.kept(), 22u);

  list.Close();
  EXPECT_EQ(list.kept(), 0u);
  EXPECT_TRUE(list.empty());
}

TEST_F(LazyListTest, LineBeyondTheBudgetIsRefusedAndTheListStays) {
  Source src{30};
  LazyList list(ui, src.Reader(), 21 * LazyList::kNodeBytes);
  list.Open();
  EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, 21, true);

  EXPECT_EQ(list.Down(), Move::kNoMemory);
  EXPECT_EQ(list.kept(), 21u);
  EXPECT_EQ(list.row(), 20);
  EXPECT_EQ(list.selected(), "line 21");
  ExpectRow(1, 2);
  ExpectRow(20, 21, true);
  // The line that did not fit is held, not read past: asking again reads nothing more.
  EXPECT_EQ(src.read, 22);
  EXPECT_EQ(list.Down(), Move::kNoMemory);
  EXPECT_EQ(src.read, 22);

  // The kept lines still scroll.
  EXPECT_EQ(list.Up(), Move::kMoved);
  ExpectRow(19, 20, true);
  EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, 21, true);
}

TEST_F(LazyListTest, LongLinesAreKeptAndShownCutToTheScreen) {
  int read = 0;
  LazyList list(
      ui,
      [&read](std::string* line) {
        if (read == 21) return false;
        *line = std::string(100, static_cast<char>('a' + read++));
        return true;
      },
      1 << 20);
  list.Open();
  EXPECT_EQ(tp.Row(22), std::string(80, 't'));  // the last cell without scrolling
  EXPECT_EQ(tp.Row(23), "");
  EXPECT_EQ(list.Down(), Move::kMoved);
  EXPECT_EQ(list.selected(), std::string(80, 'u'));
  EXPECT_EQ(tp.Row(22), std::string(80, 'u'));
  EXPECT_EQ(list.Down(), Move::kNone);
}

TEST_F(LazyListTest, EmptySourceShowsNothingAndMovesNowhere) {
  Source src{0};
  LazyList list(ui, src.Reader(), 1 << 20);
  list.Open();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.selected(), "");
  EXPECT_EQ(list.Down(), Move::kNone);
  EXPECT_EQ(list.Up(), Move::kNone);
}

}  // namespace
}  // namespace fv::toolkit

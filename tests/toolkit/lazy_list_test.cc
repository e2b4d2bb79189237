// The lazily read list: what it reads when, scrolling back by reading lines again from their
// offsets, the refusal when the next offset does not fit in its memory, and the lines of a
// file read at an offset by the file's own line rules.
#include "toolkit/lazy_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace fv::toolkit {
namespace {

using fv::testing::TestPlatform;
using Move = LazyList::Move;

constexpr uint8_t kNormal = 0x07, kReverse = 0x70;
constexpr int64_t kRun = LazyList::kLinesPerMark;

// A source of `lines` lines "line N" (line N at offset N - 1) that counts its reads and the
// furthest line it was asked for.
struct Source : LineSource {
  explicit Source(int64_t n) : lines(n) {}
  bool ReadAt(int64_t offset, std::string* line, int64_t* next) override {
    ++reads;
    furthest = std::max(furthest, offset + 1);
    if (offset >= lines) return false;
    *line = text ? text(offset) : "line " + std::to_string(offset + 1);
    *next = offset + 1;
    return true;
  }
  int64_t lines;
  int64_t reads = 0;
  int64_t furthest = 0;
  std::string (*text)(int64_t offset) = nullptr;
};

class LazyListTest : public ::testing::Test {
 protected:
  LazyListTest() : ui(tp.platform()) { ui.InitScreen(); }
  // Body row `row` shows "line n", selected or not.
  void ExpectRow(int row, int64_t n, bool selected = false) {
    EXPECT_EQ(tp.Row(2 + row), "line " + std::to_string(n)) << "row " << row;
    EXPECT_EQ(tp.Attr(1, 2 + row), selected ? kReverse : kNormal) << "row " << row;
  }
  // The whole body window shows lines top to top + 19 with line `selected` in reverse.
  void ExpectPage(int64_t top, int64_t selected) {
    for (int r = 1; r <= LazyList::kRows; ++r) ExpectRow(r, top + r - 1, top + r - 1 == selected);
  }
  TestPlatform tp;
  Ui ui;
};

TEST_F(LazyListTest, ShortSourceSelectsItsLastLineAndGoesNoFurther) {
  Source src(7);
  LazyList list(ui, src, 1 << 20);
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
  Source src(60);
  LazyList list(ui, src, 1 << 20);
  list.Open();
  EXPECT_EQ(src.furthest, 20);  // not one line ahead
  ExpectRow(1, 1);
  ExpectRow(20, 20, true);

  EXPECT_EQ(list.Down(), Move::kMoved);
  EXPECT_EQ(src.furthest, 21);
  ExpectRow(1, 2);
  ExpectRow(19, 20);
  ExpectRow(20, 21, true);

  // Back to the top: row 1 scrolls the lines read in again.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Up(), Move::kMoved);
  ExpectPage(1, 1);
  EXPECT_EQ(list.Up(), Move::kNone);

  // Down to row 20 and on: line 21 comes again before anything new is read.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, 21, true);
  EXPECT_EQ(src.furthest, 21);
  EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, 22, true);
  EXPECT_EQ(src.furthest, 22);
  EXPECT_EQ(list.lines_read(), 22);

  list.Close();
  EXPECT_EQ(list.lines_read(), 0);
  EXPECT_EQ(list.kept_bytes(), 0u);
  EXPECT_TRUE(list.empty());
}

// Any walk up and down a long source shows what a list holding every line would show, and
// scrolling back costs a bounded number of reads per step, not a read of the run each time.
TEST_F(LazyListTest, WalksUpAndDownShowTheRightPageAcrossRuns) {
  const int64_t n = 5 * kRun + 7;
  Source src(n);
  LazyList list(ui, src, 1 << 20);
  list.Open();
  int64_t top = 1, sel = 20;
  std::mt19937 rng(7);
  int64_t steps = 0;
  // Down to the end first, then runs of random length either way.
  std::vector<std::pair<bool, int64_t>> walk = {{true, n}, {false, n}};
  for (int i = 0; i < 40; ++i) {
    walk.push_back({rng() % 2 == 0, static_cast<int64_t>(rng() % (2 * kRun))});
  }
  for (const auto& [down, count] : walk) {
    for (int64_t i = 0; i < count; ++i, ++steps) {
      const Move want =
          down ? (sel < n ? Move::kMoved : Move::kNone) : (sel > 1 ? Move::kMoved : Move::kNone);
      ASSERT_EQ(down ? list.Down() : list.Up(), want) << "step " << steps;
      if (want == Move::kMoved) sel += down ? 1 : -1;
      top = std::clamp(top, sel - LazyList::kRows + 1, sel);
      ASSERT_EQ(list.selected(), "line " + std::to_string(sel)) << "step " << steps;
      ASSERT_EQ(list.row(), sel - top + 1) << "step " << steps;
    }
    ExpectPage(top, sel);
  }
  EXPECT_EQ(list.lines_read(), n);
  EXPECT_LE(src.reads, 3 * (steps + n));
  // One offset for each run begun.
  EXPECT_EQ(list.kept_bytes(), 6 * LazyList::kMarkBytes);
}

TEST_F(LazyListTest, LineBeyondTheBudgetIsRefusedAndTheListStays) {
  // One offset fits: the first run is browsed, the first line of the second is refused.
  Source src(kRun + 10);
  LazyList list(ui, src, LazyList::kMarkBytes);
  list.Open();
  for (int64_t i = 20; i < kRun; ++i) ASSERT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, kRun, true);

  EXPECT_EQ(list.Down(), Move::kNoMemory);
  EXPECT_EQ(list.lines_read(), kRun);
  EXPECT_EQ(list.row(), 20);
  EXPECT_EQ(list.selected(), "line " + std::to_string(kRun));
  ExpectPage(kRun - 19, kRun);
  // The line that did not fit is not skipped: asking again reads nothing past it.
  EXPECT_EQ(src.furthest, kRun + 1);
  EXPECT_EQ(list.Down(), Move::kNoMemory);
  EXPECT_EQ(src.furthest, kRun + 1);

  // The lines read still scroll.
  EXPECT_EQ(list.Up(), Move::kMoved);
  ExpectRow(19, kRun - 1, true);
  EXPECT_EQ(list.Down(), Move::kMoved);
  ExpectRow(20, kRun, true);
}

TEST_F(LazyListTest, EndOfTheSourceIsNotAMemoryRefusal) {
  // The source ends where the next line would need an offset that does not fit.
  Source src(kRun);
  LazyList list(ui, src, LazyList::kMarkBytes);
  list.Open();
  for (int64_t i = 20; i < kRun; ++i) ASSERT_EQ(list.Down(), Move::kMoved);
  EXPECT_EQ(list.Down(), Move::kNone);
  EXPECT_EQ(list.Down(), Move::kNone);
  EXPECT_EQ(src.furthest, kRun + 1);
}

TEST_F(LazyListTest, LongLinesAreKeptAndShownCutToTheScreen) {
  Source src(21);
  src.text = [](int64_t offset) { return std::string(100, static_cast<char>('a' + offset)); };
  LazyList list(ui, src, 1 << 20);
  list.Open();
  EXPECT_EQ(tp.Row(22), std::string(80, 't'));  // the last cell without scrolling
  EXPECT_EQ(tp.Row(23), "");
  EXPECT_EQ(list.Down(), Move::kMoved);
  EXPECT_EQ(list.selected(), std::string(80, 'u'));
  EXPECT_EQ(tp.Row(22), std::string(80, 'u'));
  EXPECT_EQ(list.Down(), Move::kNone);
  for (int i = 0; i < 20; ++i) list.Up();
  EXPECT_EQ(list.selected(), std::string(80, 'a'));  // read again, cut again
}

TEST_F(LazyListTest, EmptySourceShowsNothingAndMovesNowhere) {
  Source src(0);
  LazyList list(ui, src, 1 << 20);
  list.Open();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.selected(), "");
  EXPECT_EQ(list.Down(), Move::kNone);
  EXPECT_EQ(list.Up(), Move::kNone);
}

// A file's lines read at their offsets, in any order, are the lines ReadLine gives in turn:
// every line end (CR LF, LF, CR, a CR LF split by the read buffer), empty lines, long lines
// with their rest skipped, and a last line without an end.
TEST(FileLineSourceTest, LinesAtTheirOffsetsAreTheFilesLines) {
  TestPlatform tp;
  std::string bytes = "A:1\r\nB:2\nC:3\r\r\nD:4\r\n" + std::string(300, 'x') + "\r\nE:5";
  // A CR LF across the 64 KiB read buffer's edge.
  bytes += "\r\n" + std::string(65536 - bytes.size() - 3, 'y') + "\r\nZ:9";
  tp.WriteFile("list.ndx", bytes);
  platform::DosFile file;
  ASSERT_EQ(file.Open(tp.platform().fs, "LIST.NDX", platform::OpenMode::kRead), 0);
  std::vector<std::string> expected;
  std::string line;
  while (file.ReadLine(&line, 255)) expected.push_back(line);
  ASSERT_EQ(expected.size(), 9u);

  FileLineSource source(file, 255);
  std::vector<int64_t> offsets;
  int64_t at = 0;
  while (source.ReadAt(at, &line, &at)) {
    offsets.push_back(at);
    EXPECT_EQ(line, expected[offsets.size() - 1]);
  }
  ASSERT_EQ(offsets.size(), expected.size());
  EXPECT_EQ(offsets.back(), static_cast<int64_t>(bytes.size()));
  // Backwards, as scrolling back reads them.
  for (size_t i = offsets.size() - 1; i-- > 0;) {
    int64_t next = 0;
    ASSERT_TRUE(source.ReadAt(offsets[i], &line, &next));
    EXPECT_EQ(line, expected[i + 1]);
    EXPECT_EQ(next, offsets[i + 1]);
  }
}

}  // namespace
}  // namespace fv::toolkit

#include "toolkit/lazy_list.h"

#include <algorithm>
#include <new>
#include <utility>

namespace fv::toolkit {

bool FileLineSource::ReadAt(int64_t offset, std::string* line, int64_t* next) {
  // Within the read buffer, as every step of a scroll is, the seek moves nothing.
  file_.Seek(offset);
  if (!file_.ReadLine(line, max_len_)) return false;
  *next = file_.Position();
  return true;
}

// The first page never needs a mark of its own beyond the first.
static_assert(LazyList::kLinesPerMark >= LazyList::kRows);

LazyList::LazyList(Ui& ui, LineSource& source, size_t max_bytes)
    : ui_(ui), source_(source), max_bytes_(max_bytes) {}

bool LazyList::Read(int64_t offset, Row* row) {
  if (!source_.ReadAt(offset, &row->text, &row->next)) return false;
  row->start = offset;
  // Lines are kept cut to the screen's width and always shown that way, so a row never
  // wraps.
  if (row->text.size() > kEntryWidth) row->text.resize(kEntryWidth);
  return true;
}

void LazyList::Open(bool select_first) {
  ui_.BodyWindow();
  ui_.ClrScr();
  marks_.assign(1, 0);
  cached_.reserve(static_cast<size_t>(kLinesPerMark));
  head_ = 0;
  top_ = 0;
  end_ = 0;
  read_ = 0;
  while (read_ < kRows && Read(end_, &page_[static_cast<size_t>(read_)])) {
    end_ = page_[static_cast<size_t>(read_)].next;
    ++read_;
    ui_.ShowListRow(static_cast<int>(read_), page_[static_cast<size_t>(read_ - 1)].text, false);
  }
  more_ = read_ == kRows;
  rows_used_ = static_cast<int>(read_);
  row_ = select_first && rows_used_ > 0 ? 1 : rows_used_;
  if (rows_used_ > 0) ui_.ShowListRow(row_, PageRow(row_).text, true);
}

const std::string& LazyList::selected() const {
  static const std::string kNone;
  return empty() ? kNone : PageRow(row_).text;
}

// Where line `line` (one already read) starts: read on from the mark of its run. The offsets
// found are kept for the run, since scrolling back asks for the line before next.
bool LazyList::OffsetOf(int64_t line, int64_t* offset) {
  const int64_t run = line / kLinesPerMark;
  const int64_t first = run * kLinesPerMark;
  if (run != cached_run_ || line - first >= static_cast<int64_t>(cached_.size())) {
    cached_run_ = -1;
    cached_.clear();
    int64_t at = marks_[static_cast<size_t>(run)];
    for (int64_t k = first; k < line; ++k) {
      cached_.push_back(at);
      if (!source_.ReadAt(at, &scratch_.text, &at)) return false;  // the source was cut
    }
    cached_.push_back(at);
    cached_run_ = run;
  }
  *offset = cached_[static_cast<size_t>(line - first)];
  return true;
}

LazyList::Move LazyList::Up() {
  if (empty()) return Move::kNone;
  if (row_ > 1) {
    ui_.MoveListSelection(row_, -1, PageRow(row_).text, PageRow(row_ - 1).text);
    return Move::kMoved;
  }
  int64_t offset = 0;
  if (top_ == 0 || !OffsetOf(top_ - 1, &offset) || !Read(offset, &scratch_)) return Move::kNone;
  // The bottom row drops out and its place in the ring becomes the new row 1.
  head_ = (head_ + kRows - 1) % kRows;
  std::swap(page_[static_cast<size_t>(head_)], scratch_);
  --top_;
  ui_.MoveListSelection(row_, -1, PageRow(2).text, PageRow(1).text);
  return Move::kMoved;
}

LazyList::Move LazyList::Down() {
  if (empty()) return Move::kNone;
  if (row_ < rows_used_) {
    ui_.MoveListSelection(row_, 1, PageRow(row_).text, PageRow(row_ + 1).text);
    return Move::kMoved;
  }
  if (row_ != kRows) return Move::kNone;
  const int64_t line = top_ + kRows;  // the line to show on row 20
  if (line < read_) {
    if (!Read(PageRow(kRows).next, &scratch_)) return Move::kNone;  // the source was cut
  } else {
    // Read one line ahead only now. A line that does not fit is not skipped: the next try
    // reads it again.
    if (!more_) return Move::kNone;
    if (!Read(end_, &scratch_)) {
      more_ = false;  // the selection is on the last line of the source
      return Move::kNone;
    }
    if (read_ % kLinesPerMark == 0) {
      if ((marks_.size() + 1) * kMarkBytes > max_bytes_) return Move::kNoMemory;
      try {
        marks_.push_back(end_);
      } catch (const std::bad_alloc&) {
        return Move::kNoMemory;
      }
    }
    ++read_;
    end_ = scratch_.next;
  }
  // The top row drops out and its place in the ring becomes the new row 20.
  std::swap(page_[static_cast<size_t>(head_)], scratch_);
  head_ = (head_ + 1) % kRows;
  ++top_;
  ui_.MoveListSelection(row_, 1, PageRow(kRows - 1).text, PageRow(kRows).text);
  return Move::kMoved;
}

LazyList::Move LazyList::SelectRow(int row) {
  if (row < 1 || row > rows_used_) return Move::kNone;
  if (row != row_) {
    ui_.ShowListRow(row_, PageRow(row_).text, false);
    row_ = row;
    ui_.ShowListRow(row_, PageRow(row_).text, true);
  }
  return Move::kMoved;
}

void LazyList::Close() {
  marks_.clear();
  marks_.shrink_to_fit();
  cached_.clear();
  cached_.shrink_to_fit();
  cached_run_ = -1;
  for (Row& r : page_) r = Row{};
  scratch_ = Row{};
  read_ = 0;
  end_ = 0;
  top_ = 0;
  head_ = 0;
  row_ = 0;
  rows_used_ = 0;
}

}  // namespace fv::toolkit

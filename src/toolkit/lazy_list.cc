#include "toolkit/lazy_list.h"

#include <new>
#include <utility>

namespace fv::toolkit {

LazyList::LazyList(Ui& ui, NextLine next_line, size_t max_bytes)
    : ui_(ui), next_line_(std::move(next_line)), max_bytes_(max_bytes) {}

bool LazyList::Keep(std::string line) {
  if ((entries_.size() + 1) * kNodeBytes > max_bytes_) return false;
  if (line.size() > kEntryWidth) line.resize(kEntryWidth);
  try {
    entries_.push_back(std::move(line));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void LazyList::Open() {
  ui_.BodyWindow();
  ui_.ClrScr();
  std::string line;
  while (static_cast<int>(entries_.size()) < kRows) {
    more_ = next_line_(&line);
    if (!more_) break;
    if (!Keep(line)) {
      unkept_ = std::move(line);
      break;
    }
    ui_.ShowListRow(static_cast<int>(entries_.size()), entries_.back(), false);
  }
  // Lines are kept cut to the screen's width and always shown that way, so a row never
  // wraps.
  rows_used_ = static_cast<int>(entries_.size());
  row_ = rows_used_;
  if (!entries_.empty()) {
    sel_ = entries_.size() - 1;
    ui_.ShowListRow(row_, entries_[sel_], true);
  }
}

const std::string& LazyList::selected() const {
  static const std::string kNone;
  return entries_.empty() ? kNone : entries_[sel_];
}

LazyList::Move LazyList::Up() {
  if (entries_.empty() || sel_ == 0) return Move::kNone;
  --sel_;
  ui_.MoveListSelection(row_, -1, entries_[sel_ + 1], entries_[sel_]);
  return Move::kMoved;
}

LazyList::Move LazyList::Down() {
  if (entries_.empty()) return Move::kNone;
  if (row_ < rows_used_) {
    ++sel_;
    ui_.MoveListSelection(row_, 1, entries_[sel_ - 1], entries_[sel_]);
    return Move::kMoved;
  }
  if (row_ != kRows) return Move::kNone;
  if (sel_ + 1 >= entries_.size()) {
    // Read one line ahead only now; a line that did not fit waits for the next try.
    if (!unkept_) {
      if (!more_) return Move::kNone;
      std::string line;
      more_ = next_line_(&line);
      if (!more_) return Move::kNone;  // the selection is on the last line of the source
      unkept_ = std::move(line);
    }
    if (!Keep(*unkept_)) return Move::kNoMemory;
    unkept_.reset();
  }
  ++sel_;
  ui_.MoveListSelection(row_, 1, entries_[sel_ - 1], entries_[sel_]);
  return Move::kMoved;
}

void LazyList::Close() {
  entries_.clear();
  entries_.shrink_to_fit();
  unkept_.reset();
  sel_ = 0;
  row_ = 0;
  rows_used_ = 0;
}

}  // namespace fv::toolkit

// A list of text lines in the body window that is read from its source only as far as the
// user scrolls (never more than one page ahead of what was shown), keeps what it read so the
// user can scroll back, and gives all of it back when it closes. The index views use it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui.h"

namespace fv::toolkit {

// Puts the source's next line into *line; false at its end.
using NextLine = std::function<bool(std::string* line)>;

class LazyList {
 public:
  // Rows of the list: the body window.
  static constexpr int kRows = 20;
  // A kept line: its text, cut to the screen's 80 columns, and its place in the list.
  static constexpr size_t kNodeBytes = 89;
  static constexpr size_t kEntryWidth = 80;

  enum class Move {
    kMoved,     // the selection moved (the list may have scrolled)
    kNone,      // nothing to move to
    kNoMemory,  // the next line does not fit in the budget; the list stays as it was
  };

  // `max_bytes` bounds the memory of the kept lines, kNodeBytes each.
  LazyList(Ui& ui, NextLine next_line, size_t max_bytes);
  ~LazyList() { Close(); }
  LazyList(const LazyList&) = delete;
  LazyList& operator=(const LazyList&) = delete;

  // Clears the body window and shows the first lines, up to kRows, one per row; the last
  // line shown is selected (in reverse).
  void Open();
  // Up: the previous line; on row 1 the list scrolls down to show it.
  Move Up();
  // Down: the next line shown; on the last row the list scrolls up to the next kept line or,
  // after the last kept one, to a line read now.
  Move Down();

  bool empty() const { return entries_.empty(); }
  const std::string& selected() const;
  int row() const { return row_; }  // the selected row of the body window
  size_t kept() const { return entries_.size(); }

  // Gives every kept line back; the caller closes its source.
  void Close();

 private:
  bool Keep(std::string line);

  Ui& ui_;
  NextLine next_line_;
  size_t max_bytes_;
  std::vector<std::string> entries_;
  std::optional<std::string> unkept_;  // a line read that did not fit
  bool more_ = true;                   // the source may have more lines
  size_t sel_ = 0;
  int row_ = 0;
  int rows_used_ = 0;
};

}  // namespace fv::toolkit

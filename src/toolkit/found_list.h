// The list of a search's finds in the body window, filled while the search runs: one row per
// find (where it is and the line, the text found in reverse), only as far ahead as the user
// scrolls. Esc while it fills stops the search and keeps what was found; Enter chooses a row.
// The reader's search of all documents uses it; a program with a mouse chooses a row with
// Click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/ui.h"

namespace fv::toolkit {

// A find as the list shows it: its place (a description and a frame) and its line, with the
// text found at `col` (1-based) for `length` characters.
struct FoundRow {
  std::string description;
  int32_t frame = 0;
  std::string line;
  int col = 0;
  int length = 0;
};

// The search behind the list: it finds one more at a time and gives any find again.
class FoundSource {
 public:
  enum class Step { kFound, kEnd, kStopped };
  virtual ~FoundSource() = default;
  // Looks for the next find; `stop` is to be asked now and then while it looks.
  virtual Step FindMore(const std::function<bool()>& stop) = 0;
  virtual size_t size() const = 0;  // finds so far
  virtual FoundRow Row(size_t i) = 0;
};

class FoundList {
 public:
  static constexpr int kRows = 20;
  // Columns of a row: the description, the frame number, then the line.
  static constexpr size_t kDescriptionWidth = 24;
  static constexpr size_t kFrameWidth = 6;
  static constexpr size_t kLineAt = kDescriptionWidth + kFrameWidth + 2;

  enum class Action { kNone, kChoose, kClose };

  // `term` for the status row, as typed. The source must outlive the list.
  FoundList(Ui& ui, FoundSource& source, std::string term);

  // Clears the body window and fills the first page (or shows the page it had when it was
  // shown before, the same row selected). False when the search found nothing at all: the
  // caller says so.
  bool Open();
  // One key: Up, Down, PgUp, PgDn move; Enter chooses the selected find; Esc closes.
  Action Key(uint8_t ch, uint8_t scan);
  // A click on body row `row` (1..20): that find is selected and chosen; kNone when the row
  // shows no find.
  Action Click(int row);
  // Keys until a find is chosen (true, selected() names it) or the list is closed (false); a
  // click on a find's row chooses it, the wheel moves, a right click closes (ListInput).
  bool Run();

  size_t selected() const { return selected_; }
  int selected_row() const { return static_cast<int>(selected_ - top_) + 1; }
  bool searching_done() const { return done_; }
  bool stopped() const { return stopped_; }
  // The status row as it stands (for the program that shows the list again).
  void ShowStatus();

 private:
  // Runs the search until find `i` is there or the search ends; false when it is not.
  bool Have(size_t i);
  void DrawRow(int row, bool selected);
  void DrawPage();
  void Select(size_t i);

  Ui& ui_;
  FoundSource& source_;
  std::string term_;
  size_t top_ = 0;  // the find on row 1
  size_t selected_ = 0;
  bool done_ = false;     // the search has ended (or was stopped)
  bool stopped_ = false;  // Esc stopped it
};

}  // namespace fv::toolkit

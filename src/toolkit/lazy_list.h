// A list of text lines in the body window that is read from its source only as far as the
// user scrolls (never more than one page ahead of what was shown) and gives everything back
// when it closes. The index views use it.
//
// The list never keeps the lines it has scrolled past: it keeps the 20 rows on the screen and,
// for every kLinesPerMark lines read, the offset where the first of them starts. Scrolling back
// reads a line again from its offset, found by reading on from the mark before it, so an index
// of millions of lines is browsed in a few kilobytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "toolkit/ui.h"

namespace fv::toolkit {

// Where the list reads its lines: any line again from the offset where it starts.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Puts the line that starts at `offset` into *line and the offset where the line after it
  // starts into *next; false when no line starts there (the source has ended). The first line
  // starts at offset 0.
  virtual bool ReadAt(int64_t offset, std::string* line, int64_t* next) = 0;
};

// The text lines of an open file of one-byte records, by the file's own line rules (CR LF, LF
// or CR ends a line; bytes of a line past `max_len` are skipped).
class FileLineSource final : public LineSource {
 public:
  FileLineSource(platform::DosFile& file, size_t max_len) : file_(file), max_len_(max_len) {}
  bool ReadAt(int64_t offset, std::string* line, int64_t* next) override;

 private:
  platform::DosFile& file_;
  size_t max_len_;
};

class LazyList {
 public:
  // Rows of the list: the body window.
  static constexpr int kRows = 20;
  // Lines are kept and shown cut to the screen's 80 columns.
  static constexpr size_t kEntryWidth = 80;
  // One offset is kept for each run of this many lines read, kMarkBytes each.
  static constexpr int64_t kLinesPerMark = 64;
  static constexpr size_t kMarkBytes = sizeof(int64_t);

  enum class Move {
    kMoved,     // the selection moved (the list may have scrolled)
    kNone,      // nothing to move to
    kNoMemory,  // the next line does not fit in the budget; the list stays as it was
  };

  // `max_bytes` bounds the kept offsets, kMarkBytes each; the first is always kept. The source
  // must outlive the list.
  LazyList(Ui& ui, LineSource& source, size_t max_bytes);
  ~LazyList() { Close(); }
  LazyList(const LazyList&) = delete;
  LazyList& operator=(const LazyList&) = delete;

  // Clears the body window and shows the first lines, up to kRows, one per row; the last
  // line shown is selected (in reverse), or the first with `select_first`.
  void Open(bool select_first = false);
  // Up: the previous line; on row 1 the list scrolls down to show it, read again.
  Move Up();
  // Down: the next line shown; on the last row the list scrolls up to the next line, read
  // again when it was read before, else read now.
  Move Down();

  // A row of the page chosen by pointing at it: the selection moves to body row `row`;
  // kNone past the last row in use.
  Move SelectRow(int row);

  bool empty() const { return rows_used_ == 0; }
  int rows_used() const { return rows_used_; }
  const std::string& selected() const;
  // Where the selected line starts in the source, and its number (from 0); -1 when empty.
  int64_t selected_offset() const { return empty() ? -1 : PageRow(row_).start; }
  int64_t selected_line() const { return empty() ? -1 : top_ + row_ - 1; }
  int row() const { return row_; }  // the selected row of the body window
  int64_t lines_read() const { return read_; }
  size_t kept_bytes() const { return marks_.size() * kMarkBytes; }

  // Gives everything back; the caller closes its source.
  void Close();

 private:
  struct Row {
    std::string text;
    int64_t start = 0;  // where it starts
    int64_t next = 0;   // where the line after it starts
  };
  // Row r (1-based) of the page.
  Row& PageRow(int r) { return page_[(head_ + r - 1) % kRows]; }
  const Row& PageRow(int r) const { return page_[(head_ + r - 1) % kRows]; }
  bool Read(int64_t offset, Row* row);
  bool OffsetOf(int64_t line, int64_t* offset);

  Ui& ui_;
  LineSource& source_;
  size_t max_bytes_;
  std::vector<int64_t> marks_;  // marks_[k]: where line k * kLinesPerMark starts
  int64_t read_ = 0;            // lines read so far, from the first
  int64_t end_ = 0;             // where the first line not yet read starts
  bool more_ = true;            // the source may have more lines
  // The page: a ring of the rows on the screen, row 1 at head_, showing lines top_ on.
  std::array<Row, kRows> page_;
  int head_ = 0;
  int64_t top_ = 0;
  int row_ = 0;
  int rows_used_ = 0;
  // Offsets of the lines of one run, from its mark on, found when scrolling back into it.
  int64_t cached_run_ = -1;
  std::vector<int64_t> cached_;
  Row scratch_;
};

}  // namespace fv::toolkit

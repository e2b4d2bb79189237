// Finding a frame without links: the index view, the index search and the text search.
#include <string>

#include "docstore/frame_search.h"
#include "docstore/index_file.h"
#include "docstore/index_search.h"
#include "platform/dos_file.h"
#include "platform/keys.h"
#include "reader/reader.h"
#include "strings/strings.h"
#include "toolkit/lazy_list.h"
#include "toolkit/list_input.h"
#include "toolkit/offered_field.h"

namespace fv::reader {

namespace {

using platform::ch::kCtrlF;
using platform::ch::kEnter;
using platform::ch::kEsc;

constexpr size_t kMaxIndexLine = 255;
// What the index view may keep of a long index: the offsets of its lines read, 1 MiB for
// more than eight million lines, far more than anyone scrolls through.
constexpr size_t kIndexMemory = size_t{1} << 20;
constexpr char kNoIndex[] = "No Index File In Use - Press A Key To Continue";

// The frame of a find, shown without a highlighted link, the cursor at (col, row).
void ShowFoundFrame(ReaderState& s) {
  s.link_highlighted = false;
  s.ui.BodyWindow();
  s.ui.ClrScr();
  ShowFrame(s);
  if (s.link_offset != 0) LoadFrameLinks(s);
}

}  // namespace

std::string IndexLineInWords(const std::string& line) {
  bool has_colon = false;
  const int32_t n = docstore::IndexLineFrame(line, &has_colon);
  if (!has_colon) return line;
  return line.substr(0, line.find(':')) + " ... frame " + strings::NumberText(n);
}

namespace {

// The index lines as the letter key's list shows them.
class IndexInWords final : public toolkit::LineSource {
 public:
  explicit IndexInWords(toolkit::LineSource& lines) : lines_(lines) {}
  bool ReadAt(int64_t offset, std::string* line, int64_t* next) override {
    if (!lines_.ReadAt(offset, line, next)) return false;
    *line = IndexLineInWords(*line);
    return true;
  }

 private:
  toolkit::LineSource& lines_;
};

}  // namespace

void ShowIndexInWords(ReaderState& s) { ShowIndex(s, true); }

void ShowIndex(ReaderState& s, bool in_words) {
  platform::DosFile file;
  if (file.Open(s.fs, s.index_path, platform::OpenMode::kRead) != 0) {
    Refuse(s, kNoIndex);
    return;
  }
  // The list ends where the index ended when it was opened.
  file.LimitReadsToSize();

  toolkit::FileLineSource lines(file, kMaxIndexLine);
  IndexInWords words(lines);
  toolkit::LazyList list(s.ui, in_words ? static_cast<toolkit::LineSource&>(words) : lines,
                         kIndexMemory);
  list.Open();

  bool jumped = false;
  int32_t target = 0;
  toolkit::ListInput input(s.ui, platform::scan::kUp, platform::scan::kDown);
  while (true) {
    const toolkit::ListInput::Step key =
        input.Next(list.rows_used(), [&list](int row) { list.SelectRow(row); });
    const uint8_t ch = key.ch, scan = key.scan;
    if (ch == kEsc) break;
    if (list.empty()) continue;
    if (ch == 0 && scan == platform::scan::kUp) {
      list.Up();
    } else if (ch == 0 && scan == platform::scan::kDown) {
      if (list.Down() == toolkit::LazyList::Move::kNoMemory) {
        input.Drop();
        Refuse(s, "Not Enough Memory For Index - Press A Key To Continue", true);
        s.ui.GotoXY(1, list.row());
      }
    } else if (ch == kEnter) {
      // Enter gives up the highlight even on a line that cannot be jumped to.
      s.link_highlighted = false;
      // The frame comes from the line as stored, whatever the list shows of it.
      std::string line = list.selected();
      int64_t after = 0;
      if (in_words && !lines.ReadAt(list.selected_offset(), &line, &after)) continue;
      bool has_colon = false;
      const int32_t n = docstore::IndexLineFrame(line, &has_colon);
      if (!has_colon) continue;
      if (!FrameAvailable(s, n)) {
        s.ui.GotoXY(1, list.row());
        continue;
      }
      target = n;
      jumped = true;
      break;
    }
  }

  list.Close();
  file.Close();
  RestoreTitle(s);
  if (jumped) {
    GoToFrame(s, target);
  } else {
    RedrawFrame(s);
  }
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

namespace {

// The index searched for the kept term from the line that starts at `from`; the frame of
// the line found is shown and the search can go on after it.
void SearchIndexFrom(ReaderState& s, int64_t from) {
  const std::string term = s.index_term;
  platform::DosFile file;
  if (file.Open(s.fs, s.index_path, platform::OpenMode::kRead) != 0) {
    Refuse(s, kNoIndex);
    return;
  }
  file.Seek(from);
  std::string line;
  const bool found = docstore::FindIndexLine(file, term, &line);
  s.index_next = found ? file.Position() : 0;  // after the last match, "," starts again
  s.index_next_path = s.index_path;
  file.Close();

  bool jumped = false;
  if (found) {
    bool has_colon = false;
    const int32_t n = docstore::IndexLineFrame(line, &has_colon);
    // A line without ":" names no frame; the frame shown stays.
    if (has_colon && ReadFrame(s, n)) {
      s.current_frame = n;
      s.col = 1;
      s.row = 1;
      jumped = true;
    }
  } else {
    s.ui.TextMessageAndWait(term + " Not Found - Press A Key");
  }

  RestoreShortTitle(s);
  s.ui.BodyWindow();
  if (jumped) ShowFoundFrame(s);
  s.ui.GotoXY(s.col, s.row);
}

}  // namespace

void SearchIndex(ReaderState& s) {
  s.ui.ShowMessage("Search Index For: ");
  // The last term is offered selected: typing replaces it, Enter searches it again. Given up
  // or erased, the search does not run and the term is kept.
  std::string typed = s.index_term;
  if (!toolkit::ReadOfferedField(s.ui, typed, 60) || typed.empty()) {
    RestoreTitle(s);
    return;
  }
  s.index_term = strings::UpperCase(typed);
  SearchIndexFrom(s, 0);
}

void NextIndexMatch(ReaderState& s) {
  if (s.index_term.empty()) {
    SearchIndex(s);
    return;
  }
  SearchIndexFrom(s, s.index_next_path == s.index_path ? s.index_next : 0);
}

void SearchPrefix(ReaderState& s) {
  s.ui.ShowMessage("^Q");
  while (true) {
    uint8_t ch = 0, scan = 0;
    s.ui.GetKey(ch, scan);
    if (ch == kEsc) break;
    if (ch == 'F' || ch == 'f' || ch == kCtrlF) {
      s.ui.Write("^F");
      SearchFrames(s);
      break;
    }
  }
  RestoreTitle(s);
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

void SearchFrames(ReaderState& s) {
  const std::string previous = s.search_term;
  s.ui.ShowMessage("Search For: ");
  std::string typed = s.search_term;
  s.ui.ReadField(typed, 65, toolkit::FieldMode::kShown);
  // Edited in place: an empty answer also empties the kept term, so the next search of any
  // term starts again at frame 1.
  if (typed.empty()) {
    s.search_term.clear();
    RestoreShortTitle(s);
    s.ui.BodyWindow();
    s.ui.GotoXY(s.col, s.row);
    return;
  }
  const std::string term = strings::UpperCase(typed);
  if (term != previous) s.search_frame = 0;
  s.search_term = term;

  // The frame shown stays as it is unless the text is found. Esc stops a long search at
  // once; other keys typed meanwhile are dropped.
  using Outcome = docstore::FrameSearchResult::Outcome;
  const docstore::FrameSearchResult found =
      docstore::SearchFrameText(s.frames, s.search_frame, term, [&s] { return s.ui.EscTyped(); });
  Outcome outcome = found.outcome;
  const int32_t f = found.frame;
  const int found_row = found.row;
  const int found_col = found.col;

  if (outcome == Outcome::kFound) {
    s.search_frame = f;
    if (ReadFrame(s, f)) {
      s.current_frame = f;
      s.row = found_row;
      s.col = found_col;
    } else {
      outcome = Outcome::kStopped;
    }
  } else if (outcome == Outcome::kStopped) {
    s.search_frame = f;
  } else {
    s.search_frame = 0;
    s.ui.TextMessageAndWait(typed + " Not Found - Press A Key To Continue");
  }

  RestoreShortTitle(s);
  s.ui.BodyWindow();
  if (outcome == Outcome::kFound) ShowFoundFrame(s);
  s.ui.GotoXY(s.col, s.row);
}

}  // namespace fv::reader

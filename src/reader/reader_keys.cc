// What the reader offers beyond its function keys: the row below the frame that says where
// the reader stands and where the highlighted link leads, quitting from any depth, the
// repeated search and the highlight of a text found. The letter keys that stand in for the
// keys terminals and desktops take for themselves are in the command table (commands.cc).
#include <string>

#include "docstore/frame_search.h"
#include "docstore/links.h"
#include "docstore/state_files.h"
#include "platform/keys.h"
#include "reader/reader.h"
#include "strings/strings.h"

namespace fv::reader {

namespace {

using strings::NumberText;

// The row below the body window (the bottom window's second row), which the reader's
// frames never reach, so it shows on 80 x 24 terminals too.
constexpr int kWhereRow = 2;
constexpr size_t kDescriptionRoom = 32;
constexpr char kArrow = '\x1A';  // →

// Where the link at the cursor leads, from the link lines already read for the frame.
std::string LinkDestination(const ReaderState& s) {
  if (!s.link_highlighted || s.link_offset == 0 || s.col < 2) return {};
  const std::string& line = FrameLine(s, s.row);
  if (static_cast<size_t>(s.col - 1) > line.size()) return {};
  const uint8_t marker = static_cast<uint8_t>(line[static_cast<size_t>(s.col - 2)]);
  const std::string marked = docstore::MarkedText(line, s.col - 1);
  // A marker alone (the stop after a document link's closing marker) is never a link.
  if (marked.size() < 2) return {};
  const int i = docstore::FindDefinitionLine(s.frame_link_lines, marked);
  if (i < 0) return {};
  const std::string& definition = s.frame_link_lines[static_cast<size_t>(i)];
  switch (marker) {
    case docstore::kTextLinkStart:
      return std::string(1, kArrow) + " frame " +
             NumberText(strings::TextToNumber(docstore::LinkTarget(definition)));
    case docstore::kProgramLinkStart:
      return "runs: " + docstore::LinkTarget(definition);
    case docstore::kDocumentLinkMarker:
      return "opens: " + marked.substr(1);
    default:
      return {};
  }
}

// The window, cursor and colours of the screen, put back when it goes out of scope, for
// drawing that the operation under way must not notice.
class KeepScreenState {
 public:
  explicit KeepScreenState(platform::TextScreen& screen)
      : screen_(screen),
        x1_(screen.WindowLeft()),
        y1_(screen.WindowTop()),
        x2_(screen.WindowRight()),
        y2_(screen.WindowBottom()),
        col_(screen.CursorCol()),
        row_(screen.CursorRow()),
        attr_(screen.TextAttr()) {}
  ~KeepScreenState() {
    screen_.SetTextAttr(attr_);
    screen_.Window(x1_, y1_, x2_, y2_);
    screen_.GotoXY(col_ - x1_ + 1, row_ - y1_ + 1);
  }
  KeepScreenState(const KeepScreenState&) = delete;
  KeepScreenState& operator=(const KeepScreenState&) = delete;

 private:
  platform::TextScreen& screen_;
  int x1_, y1_, x2_, y2_, col_, row_;
  uint8_t attr_;
};

void PutWhereLine(ReaderState& s, const std::string& text) {
  platform::TextScreen& screen = s.ui.screen();
  KeepScreenState keep(screen);
  s.ui.BottomWindow();
  screen.TextColor(s.ui.text_color());
  screen.TextBackground(s.ui.background());
  s.ui.GotoXY(1, kWhereRow);
  s.ui.ClrEol();
  s.ui.PutText(1, kWhereRow, text);
}

void EndSearchPrompt(ReaderState& s) {
  RestoreTitle(s);
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

// Where a text search that found its term leaves the reader: the found frame shown, its
// number as the search frame, the cursor on the text.
bool SearchFoundAtCursor(const ReaderState& s) {
  if (s.search_term.empty() || s.search_frame == 0 || s.search_frame != s.current_frame) {
    return false;
  }
  const std::string& line = FrameLine(s, s.row);
  const size_t at = static_cast<size_t>(s.col - 1);
  if (s.col < 1 || at + s.search_term.size() > line.size()) return false;
  return strings::UpperCase(line.substr(at, s.search_term.size())) == s.search_term;
}

}  // namespace

std::string WhereLineText(const ReaderState& s) {
  std::string text = strings::LeftText(s.description, kDescriptionRoom);
  if (!text.empty()) text += "  ";
  text += "Frame " + NumberText(s.current_frame) + " of " + NumberText(s.last_frame);
  const std::string destination = LinkDestination(s);
  if (!destination.empty()) text += "   " + destination;
  return strings::LeftText(text, docstore::kLineWidth);
}

void ShowWhereLine(ReaderState& s) { PutWhereLine(s, WhereLineText(s)); }

void QuitReading(ReaderState& s) {
  // Every level ends at once: the histories parked on the way here go too.
  const platform::DosFileSystem& fs = s.state_folder.Fs(s.fs);
  const std::string folder = s.state_folder.Folder();
  for (int level = 1; level < s.state_level; ++level) docstore::EraseHistory(fs, folder, level);
  s.state_level = 1;
  for (std::string& entry : s.document_links) entry.clear();
  s.document_link_next = 1;
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.quit = true;
}

void TextSearch(ReaderState& s) {
  SearchFrames(s);
  EndSearchPrompt(s);
  MarkFoundText(s);
}

void RepeatSearch(ReaderState& s) {
  if (s.search_term.empty()) {
    TextSearch(s);
    return;
  }
  const std::string term = s.search_term;
  s.ui.ShowTextMessage("Search For: " + term);
  using Outcome = docstore::FrameSearchResult::Outcome;
  const docstore::FrameSearchResult found =
      docstore::SearchFrameText(s.frames, s.search_frame, term, [&s] { return s.ui.EscTyped(); });
  bool shown = false;
  if (found.outcome == Outcome::kFound) {
    s.search_frame = found.frame;
    if (ReadFrame(s, found.frame)) {
      s.row = found.row;
      s.col = found.col;
      shown = true;
    }
  } else if (found.outcome == Outcome::kStopped) {
    s.search_frame = found.frame;
  } else {
    s.search_frame = 0;
    s.ui.TextMessageAndWait(term + " Not Found - Press A Key To Continue");
  }
  RestoreTitle(s);
  s.ui.BodyWindow();
  if (shown) {
    s.link_highlighted = false;
    s.ui.ClrScr();
    ShowFrame(s);
    if (s.link_offset != 0) LoadFrameLinks(s);
  }
  s.ui.GotoXY(s.col, s.row);
  MarkFoundText(s);
}

void MarkFoundText(ReaderState& s) {
  s.mark_length = 0;
  if (!SearchFoundAtCursor(s)) return;
  s.mark_col = s.col;
  s.mark_row = s.row;
  s.mark_length = static_cast<int>(s.search_term.size());
  s.ui.BodyWindow();
  s.ui.SetReverse(true);
  s.ui.PutText(s.col, s.row,
               FrameLine(s, s.row).substr(static_cast<size_t>(s.col - 1),
                                          static_cast<size_t>(s.mark_length)));
  s.ui.SetReverse(false);
  s.ui.GotoXY(s.col, s.row);
}

void UnmarkFoundText(ReaderState& s) {
  if (s.mark_length == 0) return;
  const int length = s.mark_length;
  s.mark_length = 0;
  KeepScreenState keep(s.ui.screen());
  s.ui.BodyWindow();
  s.ui.PutText(s.mark_col, s.mark_row,
               FrameLine(s, s.mark_row)
                   .substr(static_cast<size_t>(s.mark_col - 1), static_cast<size_t>(length)));
}

}  // namespace fv::reader

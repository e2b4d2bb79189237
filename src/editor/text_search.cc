// The Ctrl-Q commands and the text search over the document's frames, which shares its scan
// with the reader's.
#include <string>

#include "docstore/frame_search.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "platform/keys.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace ch = platform::ch;
using Outcome = docstore::FrameSearchResult::Outcome;

constexpr int kSearchFieldLength = 65;

}  // namespace

void ResetSearchState(EditorState& s) {
  s.text_search.last_text_search.clear();
  s.text_search.text_search_frame = 0;
  s.text_search.all_documents_text.clear();
}

void CtrlQCommand(EditorState& s) {
  s.ui.ShowMessage("^Q");
  while (true) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (c == ch::kEsc) break;
    if (const Command* command = CommandForKey(ch::kCtrlQ, c, sc)) {
      s.ui.StatusWindow();
      s.ui.GotoXY(3, 1);
      s.ui.Write("^F");
      RunFromKey(s, *command);
      break;
    }
  }
  RestoreStatus(s);
}

void FindText(EditorState& s) {
  SaveFrame(s);
  const std::string previous = s.text_search.last_text_search;
  s.ui.ShowMessage("Search For: ");
  // Edited in place: an answer emptied or given up also empties the kept text, so the next
  // search of any text starts again at frame 1.
  s.ui.ReadField(s.text_search.last_text_search, kSearchFieldLength, toolkit::FieldMode::kShown);

  bool found = false;
  if (!s.text_search.last_text_search.empty()) {
    const std::string typed = s.text_search.last_text_search;
    s.text_search.last_text_search = strings::UpperCase(typed);
    if (s.text_search.last_text_search != previous) s.text_search.text_search_frame = 0;
    const int32_t shown = s.current_frame;
    const int shown_line_count = s.line_count;

    const docstore::FrameSearchResult result =
        docstore::SearchFrameText(s.frames, s.text_search.text_search_frame,
                                  s.text_search.last_text_search, [&s] { return s.ui.EscTyped(); });

    if (result.outcome == Outcome::kFound) {
      found = true;
      s.text_search.text_search_frame = result.frame;
      s.current_frame = result.frame;
      ReadFrame(s, result.frame);
      s.row = result.row;
      s.col = result.col;
      LoadCursorLine(s);
      // The text found may stand inside a link, whose markers must stay protected.
      s.cursor_on_link = CursorWithinLink(s);
    } else {
      if (result.outcome == Outcome::kStopped) {
        s.text_search.text_search_frame = result.frame;
      } else {
        s.text_search.text_search_frame = 0;
      }
      ReadFrame(s, shown);
      // The frame stays as it was shown: a cursor below the text does not join it yet.
      s.line_count = shown_line_count;
      s.frame.line_count = static_cast<int16_t>(shown_line_count);
      if (result.outcome == Outcome::kNotFound) {
        s.ui.TextMessageAndWait(typed + " Not Found - Press A Key To Continue");
      }
    }
  }

  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  ShowStatus(s, s.current_frame == s.last_frame ? Status::kLastFrameOn : Status::kLastFrameOff);
  ShowStatus(s, Status::kEditMode);
  if (found) ClearAndRedraw(s);
  PlaceCursor(s);
}

}  // namespace fv::editor

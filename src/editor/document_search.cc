// The frame map and the search of all documents: two ways to find a frame and go there.
#include <memory>
#include <string>

#include "docstore/catalogue_finds.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "platform/dos_error.h"
#include "platform/keys.h"
#include "strings/strings.h"
#include "toolkit/found_list.h"
#include "toolkit/frame_map.h"

namespace fv::editor {

namespace {

constexpr int kSearchTextLength = 65;  // as the text search's field

// The document's frames for the map, read from the frame file (the frame shown was saved).
class DocumentFrames final : public toolkit::FrameTexts {
 public:
  explicit DocumentFrames(EditorState& s) : s_(s) {}
  int32_t LastFrame() override { return s_.last_frame; }
  bool FirstLine(int32_t n, std::string* line) override {
    if (n < 1 || n > s_.frames.LastFrame()) return false;
    try {
      const docstore::FrameRecord f = s_.frames.Read(n);
      *line = toolkit::FirstTextLine(f.lines.data(), f.line_count);
      return true;
    } catch (const platform::IoError&) {
      return false;
    }
  }

 private:
  EditorState& s_;
};

// Frame n shown as Ctrl-F3 shows it: from the top left, the LastFrame indicator off, the
// status line back; with a place, the cursor goes there as a click would put it.
void GoToFrame(EditorState& s, int32_t n, int row = 1, int col = 1) {
  s.current_frame = n;
  ReadFrame(s, n);
  s.col = 1;
  s.row = 1;
  s.cursor_line = s.frame.lines[0];
  s.cursor_on_link = false;
  ClearAndRedraw(s);
  if (row != 1 || col != 1) PutCursorAt(s, col, row);
  ShowStatus(s, Status::kLastFrameOff);
  RestoreStatus(s);
}

void BackToFrame(EditorState& s) {
  ClearAndRedraw(s);
  RestoreStatus(s);
}

}  // namespace

void FrameMap(EditorState& s) {
  SaveFrame(s);
  s.ui.ShowMessage("Frame Map - Enter Goes To A Frame, Esc Returns");
  DocumentFrames frames(s);
  const int32_t chosen = toolkit::ChooseFrameFromMap(s.ui, frames);
  if (chosen < 1 || !FrameInFile(s, chosen)) {
    BackToFrame(s);
    return;
  }
  GoToFrame(s, chosen);
}

void SearchAllDocuments(EditorState& s) {
  std::string& typed = s.text_search.all_documents_text;
  s.ui.ShowMessage("Search All Documents For : ");
  s.ui.ReadField(typed, kSearchTextLength, toolkit::FieldMode::kShown);
  // Esc on the text offered ends the prompt too: it does not search every document again.
  if (typed.empty() || s.ui.key_ch() == platform::ch::kEsc) {
    RestoreStatus(s);
    return;
  }
  // The search reads this document from its file too.
  SaveFrame(s);
  if (!s.catalogue.is_open()) {
    if (s.catalogue.Open(s.fs) != 0) {
      s.ui.MessageAndWait("Can't Find DOCFILES.FV - Press A Key", true);
      RestoreStatus(s);
      return;
    }
  }
  docstore::CatalogueFinds finds(s.fs, s.catalogue, strings::UpperCase(typed));
  toolkit::FoundList list(s.ui, finds, typed);
  if (!list.Open()) {
    // An Esc that stopped the search before any find says enough.
    if (!list.stopped()) s.ui.TextMessageAndWait(typed + " Not Found - Press A Key To Continue");
    BackToFrame(s);
    return;
  }
  while (list.Run()) {
    const docstore::CatalogueHit hit = finds.hit(list.selected());
    if (hit.record == s.entry_record && FrameInFile(s, hit.frame)) {
      GoToFrame(s, hit.frame, hit.row, hit.col);
      return;
    }
    // Another document is read in the reader: the editor holds this one.
    std::string description = "another document";
    if (hit.record < s.catalogue.Count()) description = s.catalogue.Read(hit.record).description;
    s.ui.TextMessageAndWait("In " + strings::TrimTrailingBlanks(description) +
                            " - Open It In The Reader - Press A Key");
    list.Open();
  }
  BackToFrame(s);
}

}  // namespace fv::editor

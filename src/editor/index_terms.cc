// Index terms: adding a term for the current frame, searching the index for a frame, the
// list of the index, and the merge of the session's terms at its end.
#include <string>
#include <utility>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/index_file.h"
#include "docstore/index_search.h"
#include "editor/editor.h"
#include "platform/dos_error.h"
#include "platform/keys.h"
#include "strings/strings.h"
#include "toolkit/lazy_list.h"

namespace fv::editor {

namespace {

using strings::NumberText;

constexpr int kTermLength = 60;
constexpr int kSearchLength = 60;
// What the index list may keep: the offsets of its lines read, 1 MiB for more than eight
// million lines, a bound that the list never passes however long the index is.
constexpr size_t kIndexListMemory = size_t{1} << 20;
constexpr char kNoIndex[] = "No Index File In Use - Press A Key To Continue";

// An index line may name any number (frames deleted since it was written); the header
// frame 0 may be looked at.
bool FrameExists(EditorState& s, int32_t n) { return FrameInFile(s, n, 0); }

// Frame n becomes the current frame with the cursor at its top left.
void MoveToFrame(EditorState& s, int32_t n) {
  s.current_frame = n;
  ReadFrame(s, n);
  s.row = 1;
  s.col = 1;
  LoadCursorLine(s);
  s.cursor_on_link = CursorWithinLink(s);
}

// The status line after a command that may have changed the frame; when `redraw`, the frame
// is drawn again and the LastFrame word follows it, written after the status line (over a
// pending link's text too, which the status line shows instead of the words).
void FinishIndexCommand(EditorState& s, bool redraw) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  ShowStatus(s, Status::kEditMode);
  if (redraw) {
    ClearAndRedraw(s);
    if (s.current_frame == s.last_frame) {
      ShowStatus(s, Status::kLastFrameOn);
    } else if (s.show_last_frame) {
      ShowStatus(s, Status::kLastFrameOff);
    }
  }
  PlaceCursor(s);
}

}  // namespace

void ResetIndexState(EditorState& s) {
  for (auto& slot : s.index_session.new_index_entries) slot.clear();
  s.index_session.next_index_slot = 1;
  s.index_session.index_changed = false;
  s.index_session.last_index_search.clear();
  s.index_session.index_search_file.Close();
}

void AddIndexTerm(EditorState& s) {
  if (s.index_session.next_index_slot > kIndexEntrySlots) {
    s.ui.MessageAndWait("Index Array is Full - Press A Key");
    s.ui.MessageAndWait("Save & Exit Before Continuing to Index - Press A Key");
    RestoreStatus(s);
    return;
  }
  s.ui.ShowMessage("Enter Index Term : ");
  std::string term;
  s.ui.ReadField(term, kTermLength, toolkit::FieldMode::kShown);
  if (!term.empty()) {
    s.index_session.index_changed = true;
    s.index_session.new_index_entries[static_cast<size_t>(s.index_session.next_index_slot++)] =
        strings::LeftText(strings::UpperCase(term) + ":" + NumberText(s.current_frame),
                          kStoredLine);
    s.ui.MessageAndWait("Index Updated - Press A Key To Continue");
  }
  RestoreStatus(s);
}

void FindInIndex(EditorState& s) {
  const std::string previous = s.index_session.last_index_search;
  s.ui.ShowMessage("Search Index For: ");
  // Edited in place: Enter alone repeats the last search, which then goes on after the line
  // it found.
  s.ui.ReadField(s.index_session.last_index_search, kSearchLength, toolkit::FieldMode::kShown);
  if (s.index_session.last_index_search.empty()) {
    FinishIndexCommand(s, false);
    return;
  }
  SaveFrame(s);
  s.index_session.last_index_search = strings::UpperCase(s.index_session.last_index_search);

  platform::DosFile& file = s.index_session.index_search_file;
  bool from_start = s.index_session.last_index_search != previous;
  if (!file.is_open()) {
    if (file.Open(s.fs, docstore::IndexFilePath(s.entry), platform::OpenMode::kRead) != 0) {
      // Tried again at the next search.
      s.ui.MessageAndWait(kNoIndex, true);
      FinishIndexCommand(s, false);
      return;
    }
    from_start = true;
  }
  if (from_start) file.Seek(0);

  // Not found: nothing changes, and the file stays at its end, so the same text finds
  // nothing again until another text starts over.
  std::string line;
  bool shown = false;
  if (docstore::FindIndexLine(file, s.index_session.last_index_search, &line)) {
    const int32_t n = docstore::IndexLineFrame(line);
    if (FrameExists(s, n)) {
      MoveToFrame(s, n);
      shown = true;
    }
  }
  FinishIndexCommand(s, shown);
}

void ShowIndexList(EditorState& s) {
  platform::DosFile file;
  if (file.Open(s.fs, docstore::IndexFilePath(s.entry), platform::OpenMode::kRead) != 0) {
    s.ui.MessageAndWait(kNoIndex);
    FinishIndexCommand(s, false);
    return;
  }
  SaveFrame(s);

  toolkit::FileLineSource lines(file, docstore::kIndexLineMax);
  toolkit::LazyList list(s.ui, lines, kIndexListMemory);
  list.Open();
  while (true) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (c == platform::ch::kEsc) break;
    if (c == 0 && sc == platform::scan::kUp) {
      list.Up();
    } else if (c == 0 && sc == platform::scan::kDown) {
      if (list.Down() == toolkit::LazyList::Move::kNoMemory) {
        s.ui.MessageAndWait("Not Enough Memory For Index - Press A Key To Continue", true);
        s.ui.BodyWindow();
        s.ui.GotoXY(1, list.row());
      }
    } else if (c == platform::ch::kEnter) {
      bool has_colon = false;
      const int32_t n = docstore::IndexLineFrame(list.selected(), &has_colon);
      if (!has_colon) continue;
      if (!FrameExists(s, n)) {
        s.ui.BodyWindow();
        s.ui.GotoXY(1, list.row());
        continue;
      }
      MoveToFrame(s, n);
      break;
    }
  }
  // Every kept line goes back at once; the next index search starts again at the first line.
  list.Close();
  file.Close();
  s.index_session.index_search_file.Close();
  FinishIndexCommand(s, true);
}

void WriteSessionIndex(EditorState& s) {
  // The merge replaces the file that the search may still hold.
  s.index_session.index_search_file.Close();
  const auto first = s.index_session.new_index_entries.begin() + 1;
  std::vector<std::string> entries(first, first + (s.index_session.next_index_slot - 1));
  const std::string path = docstore::IndexFilePath(s.entry);
  // Everything else of the session is written by now; the old index is still whole. A
  // failure is a run-time error that names the file, as for any other failed write.
  if (const int rc = docstore::WriteIndexFile(s.fs, path, std::move(entries)); rc != 0) {
    throw platform::IoError(rc, path);
  }
}

}  // namespace fv::editor

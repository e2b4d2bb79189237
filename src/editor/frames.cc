// Going to a frame by number, and marking and deleting frames.
#include <string>

#include "docstore/frame_deletion.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "platform/dos_error.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

using strings::NumberText;

constexpr int kFrameNumberLength = 10;
constexpr int kProgressColumn = 10, kReadingRow = 8, kWritingRow = 10;
constexpr int64_t kProgressEveryMs = 100;

bool AnsweredYes(EditorState& s, std::string_view question) {
  s.ui.ShowMessage(question);
  const char answer = s.ui.ReadChoice();
  return answer == 'y' || answer == 'Y';
}

// The frame at the top left after the frame buffer was filled.
void ShowFrameFromTop(EditorState& s) {
  s.col = 1;
  s.row = 1;
  s.cursor_line = s.frame.lines[0];
  s.cursor_on_link = false;
  ClearAndRedraw(s);
}

}  // namespace

bool FrameHasLinks(EditorState& s, int32_t frame) {
  if (LinkOffset(s, frame) != 0) return true;
  for (int i = 1; i <= s.link_session.session_link_count; ++i) {
    if (docstore::SourceFrame(s.link_session.session_links[static_cast<size_t>(i)]) == frame)
      return true;
  }
  // A text link waiting for its target names its source frame by number: renumbering would
  // make F5 store a link of another frame.
  return s.link_session.link_pending &&
         docstore::SourceFrame(s.link_session.pending_link_record) == frame;
}

void GotoFrameNumber(EditorState& s) {
  const int32_t former_frame = s.current_frame;
  const std::string former_line = s.cursor_line;
  s.ui.ShowMessage("Goto Frame #: ");
  std::string typed;
  s.ui.ReadField(typed, kFrameNumberLength, toolkit::FieldMode::kShown);
  if (typed.empty()) {
    RestoreStatus(s);
    return;
  }
  SaveFrame(s);
  // Text that is not a number gives 0, the header frame, which may be looked at too.
  const int32_t target = strings::TextToNumber(typed);
  if (target < 0 || target > s.frames.LastFrame()) {
    ReadFrame(s, former_frame);
    s.cursor_line = former_line;
    s.ui.MessageAndWait("No Such Frame Number - Press A Key To Continue", true);
    RestoreStatus(s);
    return;
  }
  s.current_frame = target;
  ReadFrame(s, target);
  ShowFrameFromTop(s);
  // Off even on the last frame.
  ShowStatus(s, Status::kLastFrameOff);
  RestoreStatus(s);
}

void MarkFrameForDeletion(EditorState& s) {
  if (!AnsweredYes(s, "Mark Frame For Deletion ? (y/n) ")) {
    RestoreStatus(s);
    return;
  }
  if (s.current_frame == 0) {
    // The header frame is copied unchanged by the deletion: a mark would only destroy its
    // first line.
    s.ui.MessageAndWait("The Header Frame Cannot Be Deleted - Press A Key", true);
    RestoreStatus(s);
    return;
  }
  if (FrameHasLinks(s, s.current_frame)) {
    s.ui.MessageAndWait("Frame Has Links, Cannot Mark For Deletion - Press A Key");
    RestoreStatus(s);
    return;
  }
  const std::string mark(1, static_cast<char>(docstore::kDeletionMark));
  s.frame.lines[0] = mark;
  if (s.row == 1) s.cursor_line = mark;
  // The rest of the screen row keeps its characters until the frame is redrawn.
  s.ui.BodyWindow();
  s.ui.PutText(1, 1, mark);
  s.ui.MessageAndWait("Frame Marked For Deletion - Press A Key");
  RestoreStatus(s);
}

void DeleteMarkedFrames(EditorState& s) {
  if (!AnsweredYes(s, "Delete Frames ? (y/n) ")) {
    RestoreStatus(s);
    return;
  }
  SaveFrame(s);
  s.ui.ShowMessage("Checking For Links...");
  const int32_t records_last = s.frames.LastFrame();
  for (int32_t f = 1; f <= records_last; ++f) {
    if (!FrameHasLinks(s, f)) continue;
    s.ui.MessageAndWait("Frame " + NumberText(f) +
                        " Has Links, Cannot Delete Frames - Press A Key");
    RestoreStatus(s);
    return;
  }

  platform::Platform& p = s.ui.platform();
  const platform::DosFileSystem& fs = p.fs;
  // The frame numbers are about to change: a journal that a kill leaves meanwhile must name
  // no frame, and takes the ring from the frame file it finds.
  SyncJournal(s, /*with_frames=*/false);
  s.frames.Close();
  s.locations.Close();
  s.ui.ShowMessage("Deleting Frames...");
  s.ui.BodyWindow();
  s.ui.ClrScr();

  // The rows show the frame being read and the last one written; the screen is shown after
  // the first frame and then now and then, not on every frame, so a long document is not held
  // up by the terminal.
  int64_t shown_at = p.clock.NowMs();
  p.console.Present(p.screen);
  docstore::FrameDeletionHooks hooks;
  hooks.progress = [&](int32_t old_frame, int32_t new_frame) {
    s.ui.GotoXY(kProgressColumn, kReadingRow);
    s.ui.Write("Reading Frame : " + NumberText(old_frame));
    if (new_frame != 0) {
      s.ui.GotoXY(kProgressColumn, kWritingRow);
      s.ui.Write("Writing Frame : " + NumberText(new_frame));
    }
    if (const int64_t now = p.clock.NowMs(); old_frame == 1 || now - shown_at >= kProgressEveryMs) {
      shown_at = now;
      p.console.Present(p.screen);
    }
  };
  const int32_t frames_left = docstore::DeleteMarkedFrameRecords(fs, s.entry, hooks);

  const std::string frame_path = docstore::FrameFilePath(s.entry);
  const std::string location_path = docstore::LocationFilePath(s.entry);
  int code = s.frames.Open(fs, frame_path, true);
  if (code != platform::dos::kOk) throw platform::IoError(code, frame_path);
  code = s.locations.Open(fs, location_path, true);
  if (code != platform::dos::kOk) throw platform::IoError(code, location_path);

  if (frames_left == 0) {
    // Nothing was changed: the frame shown before is shown again.
    ReadFrame(s, s.current_frame);
    LoadCursorLine(s);
    ClearAndRedraw(s);
    s.ui.MessageAndWait("Every Frame Is Marked, Cannot Delete Frames - Press A Key", true);
    RestoreStatus(s);
    return;
  }

  // The old numbers are gone, and with them any record of frames taken into the session and
  // the frame a text search would go on from.
  s.link_session.taken_frames.clear();
  s.text_search.text_search_frame = 0;
  s.journal.first_new_frame = 0;
  const int32_t former_start = s.entry.start_frame;
  s.current_frame = 1;
  s.last_frame = frames_left;
  s.entry.start_frame = 1;
  if (!s.new_document && (former_start < 1 || former_start > frames_left) &&
      s.catalogue.is_open()) {
    // fvedit writes no entry at its end: a start frame past the last frame would stay.
    try {
      s.catalogue.Write(s.entry_record, s.entry);
    } catch (const platform::IoError&) {
      // A catalogue open for reading only keeps its start frame; the programs that open
      // the document start at frame 1 when it names no frame.
    }
  }
  ReadFrame(s, 1);
  ShowFrameFromTop(s);
  ShowStatus(s, s.last_frame == 1 ? Status::kLastFrameOn : Status::kLastFrameOff);
  s.ui.MessageAndWait("All Marked Frames Deleted - Press A Key");
  RestoreStatus(s);
}

}  // namespace fv::editor

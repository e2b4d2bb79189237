// Going to a frame by number, marking and unmarking frames, deleting the marked ones, and
// inserting and moving a frame. The last three renumber the frames: the session's changes
// are first put on the files as its end would put them (the journal carried out), so that
// nothing the session holds names a frame by its old number, and then the files are
// renumbered in one step that a kill cannot split (docstore/frame_renumbering.h).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "docstore/frame_deletion.h"
#include "docstore/frame_renumbering.h"
#include "docstore/journal.h"
#include "docstore/links.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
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

// The frame shown after a renumbering: `frame` from its top left, with the LastFrame
// indicator as it now stands, and the message.
void ShowRenumbered(EditorState& s, int32_t frame, std::string_view message) {
  s.current_frame = frame;
  ReadFrame(s, frame);
  ShowFrameFromTop(s);
  ShowStatus(s, s.current_frame == s.last_frame ? Status::kLastFrameOn : Status::kLastFrameOff);
  s.ui.MessageAndWait(message);
  RestoreStatus(s);
}

// The key of the command with `action`, as the command table gives it.
std::string KeyOf(void (*action)(EditorState&)) {
  for (const Command& c : Commands()) {
    if (c.action == action) return KeyText(c.keys[0]);
  }
  return {};
}

// What the session holds that a renumbering cannot carry: a text link waiting for its target
// frame, and a cut block with the definition lines it took along. The message names each way
// out.
bool RenumberingRefused(EditorState& s) {
  if (s.link_session.link_pending) {
    s.ui.MessageAndWait("Finish The Text Link With " + KeyOf(CompleteTextLink) +
                            " Or Cancel It With " + KeyOf(CancelPendingLink) +
                            " First - Press A Key",
                        true);
  } else if (s.block.pending_block_action == BlockAction::kMove) {
    s.ui.MessageAndWait(
        "Insert The Moved Block With " + KeyOf(InsertMovedBlock) + " First - Press A Key", true);
  } else {
    return false;
  }
  RestoreStatus(s);
  return true;
}

// The first line of the current frame as it stands now.
std::string FirstLine(const EditorState& s) {
  return s.row == 1 ? strings::LeftText(strings::TrimTrailingBlanks(s.cursor_line), kStoredLine)
                    : s.frame.lines[0];
}

bool IsMarkLine(std::string_view line) {
  return !line.empty() && static_cast<uint8_t>(line[0]) == docstore::kDeletionMark;
}

// For each marked frame, the lowest frame that stays and holds a text link to it (0: none).
// The links are those the session's end would leave: the link file's lines of frames the
// session did not take, the session's lines, less the lines deleted in the session.
std::vector<int32_t> LinkSourcesOfMarked(EditorState& s, const std::vector<bool>& marked) {
  std::vector<int32_t> source_of(marked.size(), 0);
  std::set<std::string> deleted;
  for (int i = 1; i <= s.link_session.deleted_link_count; ++i) {
    deleted.insert(s.link_session.deleted_links[static_cast<size_t>(i)]);
  }
  const auto consider = [&](std::string_view line) {
    const size_t at = line.find('@');
    if (at == std::string_view::npos || at + 1 >= line.size() ||
        static_cast<uint8_t>(line[at + 1]) != docstore::kTextLinkStart) {
      return;
    }
    const int32_t source = docstore::SourceFrame(line);
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos) return;
    const std::string_view digits = line.substr(bar + 1);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return;
    }
    const int32_t target = strings::TextToNumber(digits);
    if (target < 1 || static_cast<size_t>(target) >= marked.size() ||
        !marked[static_cast<size_t>(target)]) {
      return;
    }
    if (source >= 1 && static_cast<size_t>(source) < marked.size() &&
        marked[static_cast<size_t>(source)]) {
      return;  // goes with its target
    }
    if (deleted.count(std::string(line)) != 0) return;
    int32_t& first = source_of[static_cast<size_t>(target)];
    if (first == 0 || source < first) first = source;
  };
  if (s.link_file_present) {
    std::string bytes;
    // A link file that cannot be opened holds no links.
    if (platform::ReadWholeFile(s.fs, docstore::LinkFilePath(s.entry), &bytes) != 0) bytes.clear();
    for (size_t at = 0; bytes.size() > 3 && at < bytes.size();) {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      const std::string_view line = std::string_view(bytes).substr(at, end - at);
      at = end + 2;
      if (line == "#") continue;
      if (s.link_session.taken_frames.count(docstore::SourceFrame(line)) != 0) continue;
      consider(line);
    }
  }
  for (int i = 1; i <= s.link_session.session_link_count; ++i) {
    consider(s.link_session.session_links[static_cast<size_t>(i)]);
  }
  return source_of;
}

// The session's changes on the files as its end writes them (the journal first, so a kill
// meanwhile finishes the same way); then the session goes on from the files alone.
void PutSessionOnFiles(EditorState& s) {
  const platform::DosFileSystem& fs = s.fs;
  if (s.link_session.links_changed && s.link_session.session_link_count > 1) {
    SortLinkRecords(s.link_session.session_links, s.link_session.session_link_count);
  }
  const docstore::SessionJournal journal = BuildJournal(s);
  s.index_session.index_search_file.Close();
  WriteSessionJournal(s, journal);
  s.frames.Close();
  s.links.Close();
  s.locations.Close();
  docstore::FinishSession(fs, s.entry, journal, /*again=*/false);

  // Nothing of the session names a frame any more.
  LinkSession& links = s.link_session;
  for (auto& slot : links.session_links) slot.clear();
  links.session_link_count = 0;
  for (auto& slot : links.deleted_links) slot.clear();
  links.deleted_link_count = 0;
  links.links_changed = links.deletions_pending = false;
  links.taken_frames.clear();
  for (auto& slot : s.index_session.new_index_entries) slot.clear();
  s.index_session.next_index_slot = 1;
  s.index_session.index_changed = false;
  s.journal.journal_written = false;
  s.journal.journal_frames.clear();
  s.journal.disk_frame_known = false;
  s.journal.first_new_frame = 0;
  s.text_search.text_search_frame = 0;
  // A new document has its link file from here on.
  s.link_file_present = true;
}

void OpenDocumentFiles(EditorState& s) {
  const platform::DosFileSystem& fs = s.fs;
  const std::string frame_path = docstore::FrameFilePath(s.entry);
  const std::string location_path = docstore::LocationFilePath(s.entry);
  const std::string link_path = docstore::LinkFilePath(s.entry);
  int code = s.frames.Open(fs, frame_path, true);
  if (code != platform::dos::kOk) throw platform::IoError(code, frame_path);
  code = s.locations.Open(fs, location_path, true);
  if (code != platform::dos::kOk) throw platform::IoError(code, location_path);
  code = s.links.Open(fs, link_path);
  if (code != platform::dos::kOk) throw platform::IoError(code, link_path);
}

// Renumbers the document's frames by the order `order_of` gives for the last frame, with
// the session's state on the files first. Returns the new numbers by old frame.
docstore::Renumbering Renumber(EditorState& s,
                               const std::function<std::vector<int32_t>(int32_t)>& order_of,
                               const docstore::RenumberHooks& hooks = {}) {
  PutSessionOnFiles(s);
  const docstore::Renumbering r =
      docstore::RenumberFrames(s.fs, s.entry, s.entry_record, order_of(s.last_frame), hooks);
  OpenDocumentFiles(s);
  s.last_frame = r.last_frame;
  s.entry.start_frame = r.start_frame;
  std::map<int32_t, std::string> kept;
  for (const auto& [frame, line] : s.frame_marks.replaced_lines) {
    if (frame >= 1 && static_cast<size_t>(frame) < r.new_number.size() &&
        r.new_number[static_cast<size_t>(frame)] != 0) {
      kept[r.new_number[static_cast<size_t>(frame)]] = line;
    }
  }
  s.frame_marks.replaced_lines = std::move(kept);
  return r;
}

void UnmarkFrame(EditorState& s) {
  if (!AnsweredYes(s, "Unmark Frame ? (y/n) ")) {
    RestoreStatus(s);
    return;
  }
  // The line the mark replaced in this session, or else the line without its mark.
  std::string line = FirstLine(s).substr(1);
  if (const auto it = s.frame_marks.replaced_lines.find(s.current_frame);
      it != s.frame_marks.replaced_lines.end()) {
    line = it->second;
    s.frame_marks.replaced_lines.erase(it);
  }
  s.frame.lines[0] = line;
  if (s.row == 1) s.cursor_line = line;
  ClearAndRedraw(s);
  s.ui.MessageAndWait("Frame Mark Removed - Press A Key");
  RestoreStatus(s);
}

}  // namespace

bool FrameHasLinks(EditorState& s, int32_t frame) {
  if (LinkOffset(s, frame) != 0) return true;
  for (int i = 1; i <= s.link_session.session_link_count; ++i) {
    if (docstore::SourceFrame(s.link_session.session_links[static_cast<size_t>(i)]) == frame)
      return true;
  }
  // A text link waiting for its target names its source frame by number.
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
  if (s.current_frame != 0 && IsMarkLine(FirstLine(s))) {
    UnmarkFrame(s);
    return;
  }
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
  s.frame_marks.replaced_lines[s.current_frame] = FirstLine(s);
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
  if (RenumberingRefused(s)) return;
  SaveFrame(s);
  s.ui.ShowMessage("Checking For Links...");
  s.frames.Flush();
  const std::vector<bool> marked = docstore::MarkedFrames(s.fs, s.entry);
  const std::vector<int32_t> sources = LinkSourcesOfMarked(s, marked);
  bool any_left = false;
  for (size_t f = 1; f < marked.size(); ++f) {
    any_left = any_left || !marked[f];
    if (!marked[f]) continue;
    const int32_t frame = static_cast<int32_t>(f);
    std::string refusal;
    if (FrameHasLinks(s, frame)) {
      refusal = "Frame " + NumberText(frame) + " Has Links, Cannot Delete Frames - Press A Key";
    } else if (sources[f] != 0) {
      refusal = "Frame " + NumberText(frame) + " Is The Target Of A Link On Frame " +
                NumberText(sources[f]) + " - Press A Key";
    } else {
      continue;
    }
    s.ui.MessageAndWait(refusal);
    RestoreStatus(s);
    return;
  }
  if (!any_left) {
    s.ui.MessageAndWait("Every Frame Is Marked, Cannot Delete Frames - Press A Key", true);
    RestoreStatus(s);
    return;
  }

  platform::Platform& p = s.ui.platform();
  s.ui.ShowMessage("Deleting Frames...");
  s.ui.BodyWindow();
  s.ui.ClrScr();
  // The rows show the frame being read and the last one written; the screen is shown after
  // the first frame and then now and then, not on every frame, so a long document is not held
  // up by the terminal.
  int64_t shown_at = p.clock.NowMs();
  p.console.Present(p.screen);
  docstore::RenumberHooks hooks;
  int32_t written = 0;
  hooks.progress = [&](int32_t old_frame, int32_t new_frame) {
    s.ui.GotoXY(kProgressColumn, kReadingRow);
    s.ui.Write("Reading Frame : " + NumberText(old_frame));
    if (new_frame != 0) written = new_frame;
    if (written != 0) {
      s.ui.GotoXY(kProgressColumn, kWritingRow);
      s.ui.Write("Writing Frame : " + NumberText(written));
    }
    if (const int64_t now = p.clock.NowMs(); old_frame == 1 || now - shown_at >= kProgressEveryMs) {
      shown_at = now;
      p.console.Present(p.screen);
    }
  };
  Renumber(
      s, [&](int32_t last) { return docstore::OrderWithout(last, marked); }, hooks);
  ShowRenumbered(s, 1, "All Marked Frames Deleted - Press A Key");
}

void InsertFrameAfter(EditorState& s) {
  if (!AnsweredYes(s, "Insert Frame After This One ? (y/n) ")) {
    RestoreStatus(s);
    return;
  }
  if (RenumberingRefused(s)) return;
  SaveFrame(s);
  s.ui.ShowMessage("Renumbering Frames...");
  const int32_t after = s.current_frame;
  Renumber(s, [&](int32_t last) { return docstore::OrderWithInsertAfter(last, after); });
  ShowRenumbered(s, after + 1, "Frame Inserted - Press A Key");
}

void MoveFrameBefore(EditorState& s) {
  s.ui.ShowMessage("Move Frame Before Frame #: ");
  std::string typed;
  s.ui.ReadField(typed, kFrameNumberLength, toolkit::FieldMode::kShown);
  if (typed.empty()) {
    RestoreStatus(s);
    return;
  }
  if (s.current_frame == 0) {
    s.ui.MessageAndWait("The Header Frame Cannot Be Moved - Press A Key", true);
    RestoreStatus(s);
    return;
  }
  const int32_t before = strings::TextToNumber(typed);
  if (before < 1) {
    s.ui.MessageAndWait("No Such Frame Number - Press A Key To Continue", true);
    RestoreStatus(s);
    return;
  }
  const int32_t frame = s.current_frame;
  // Before itself, before its successor, or past the end when it is last: it stays.
  if (before == frame || before == frame + 1 || (frame == s.last_frame && before > frame)) {
    RestoreStatus(s);
    return;
  }
  if (RenumberingRefused(s)) return;
  SaveFrame(s);
  s.ui.ShowMessage("Renumbering Frames...");
  const docstore::Renumbering r =
      Renumber(s, [&](int32_t last) { return docstore::OrderWithMove(last, frame, before); });
  ShowRenumbered(s, r.new_number[static_cast<size_t>(frame)], "Frame Moved - Press A Key");
}

}  // namespace fv::editor

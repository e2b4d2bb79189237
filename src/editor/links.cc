// Text and program links, link deletion and the rewrite of the link files.
#include "docstore/links.h"

#include <array>
#include <set>
#include <string>
#include <vector>

#include "docstore/link_writer.h"
#include "editor/editor.h"
#include "platform/keys.h"
#include "platform/orderly_end.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace ch = platform::ch;
namespace scan = platform::scan;

constexpr char kBar = '|';
constexpr char kLinkArrayFull[] = "Link Array is Full - Press A Key";
constexpr char kSaveBeforeAdding[] =
    "Save & Exit Current Session Before Adding More Links - Press A Key";
constexpr char kSaveThenResume[] =
    "Save Current Edit Session, Then Resume - Press A Key To Continue";
constexpr char kNotALinkContinue[] = "Not A Link - Press A Key To Continue";

int Length(const EditorState& s) { return static_cast<int>(s.cursor_line.size()); }

// Whether the character at column m may not join a link text marked from column c + 1: a
// "|" would make the target start inside the text, and a line end (a CR already marked,
// then an LF, both typed with Alt and the keypad) would cut the definition line in two.
bool EndsMarking(const EditorState& s, int c, int m) {
  const char here = s.cursor_line[static_cast<size_t>(m - 1)];
  if (here == kBar) return true;
  return here == '\n' && m - 1 > c && s.cursor_line[static_cast<size_t>(m - 2)] == '\r';
}

bool AskYes(EditorState& s, std::string_view question) {
  s.ui.ShowMessage(question);
  const char answer = s.ui.ReadChoice();
  return answer == 'y' || answer == 'Y';
}

// A message, a key, then a second message from the start of the same row and a key.
void TwoMessages(EditorState& s, std::string_view first, std::string_view second) {
  s.ui.ShowMessage(first, true);
  s.ui.WaitKey();
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.Write(second);
  s.ui.WaitKey();
}

// The cursor line's character at `col` drawn on its own, in the video state asked for.
void DrawCell(EditorState& s, int col, bool reverse) {
  s.ui.BodyWindow();
  s.ui.SetReverse(reverse);
  s.ui.PutText(col, s.row, s.cursor_line.substr(static_cast<size_t>(col - 1), 1));
}

void InsertAt(std::string& line, int col, uint8_t c) {
  line.insert(static_cast<size_t>(col - 1), 1, static_cast<char>(c));
}

// The definition lines TakeFrameLinks would move into the session for `frame`.
size_t LinesToTake(EditorState& s, int32_t frame) {
  if (!s.link_file_present || !s.links.is_open() || s.link_session.taken_frames.count(frame) != 0)
    return 0;
  const int32_t offset = LinkOffset(s, frame);
  if (offset == 0) return 0;
  return s.links.FrameLinesEditor(offset).size();
}

std::vector<std::string> Slots(const std::string* first, int n) {
  return std::vector<std::string>(first + 1, first + 1 + n);
}

}  // namespace

bool RoomForNewLink(EditorState& s) {
  if (s.link_session.session_link_count < kNewLinkLimit) return true;
  TwoMessages(s, kLinkArrayFull, kSaveBeforeAdding);
  return false;
}

bool RoomForFrameLinks(EditorState& s, int32_t frame, int new_lines) {
  // A pending text link keeps a slot for its F5, which must never find the list full.
  const size_t needed = LinesToTake(s, frame) + static_cast<size_t>(new_lines) +
                        (s.link_session.link_pending ? 1u : 0u);
  if (static_cast<size_t>(s.link_session.session_link_count) + needed <= kSessionLinkSlots)
    return true;
  TwoMessages(s, kLinkArrayFull, new_lines > 0 ? kSaveBeforeAdding : kSaveThenResume);
  return false;
}

void AddSessionLink(EditorState& s, std::string line) {
  // The callers make room first; a slot past the list is never written.
  if (s.link_session.session_link_count >= kSessionLinkSlots) return;
  s.link_session.session_links[static_cast<size_t>(++s.link_session.session_link_count)] =
      std::move(line);
}

void AddNewSessionLink(EditorState& s, std::string line) {
  for (int k = 1; k <= s.link_session.deleted_link_count; ++k) {
    if (s.link_session.deleted_links[static_cast<size_t>(k)] != line) continue;
    // The link is made again as it was deleted earlier in the session: its deletion entry
    // would take the new link's line out of the file too, and the line itself is still in
    // the list.
    for (int j = k; j < s.link_session.deleted_link_count; ++j) {
      s.link_session.deleted_links[static_cast<size_t>(j)] =
          s.link_session.deleted_links[static_cast<size_t>(j + 1)];
    }
    s.link_session.deleted_links[static_cast<size_t>(s.link_session.deleted_link_count--)].clear();
    for (int i = 1; i <= s.link_session.session_link_count; ++i) {
      if (s.link_session.session_links[static_cast<size_t>(i)] == line) return;
    }
    break;
  }
  AddSessionLink(s, std::move(line));
}

void TakeFrameLinks(EditorState& s, int32_t frame) {
  if (!s.link_file_present || !s.links.is_open() || s.link_session.taken_frames.count(frame) != 0)
    return;
  const int32_t offset = LinkOffset(s, frame);
  if (offset == 0) return;
  // An offset outside the file (a damaged location file) gives no lines: the frame counts
  // as taken without links, and its record is cleared at the session end.
  const std::vector<std::string> lines = s.links.FrameLinesEditor(offset);
  // Lines that do not all fit are not taken at all; RoomForFrameLinks refuses the command
  // before it gets here.
  if (static_cast<size_t>(s.link_session.session_link_count) + lines.size() > kSessionLinkSlots)
    return;
  for (const std::string& line : lines) AddSessionLink(s, line);
  // The file keeps the old offset until the session end rewrites it.
  s.link_session.taken_frames.insert(frame);
}

void MakeTextLink(EditorState& s) {
  if (!RoomForNewLink(s)) {
    RestoreStatus(s);
    return;
  }
  if (s.link_session.link_pending || Length(s) > kMaxLinkStartLine) return;
  if (!RoomForFrameLinks(s, s.current_frame, 1)) {
    RestoreStatus(s);
    return;
  }
  if (!AskYes(s, "Establish Text Link (y/n) ? ")) {
    RestoreStatus(s);
    return;
  }
  const int c = s.col;
  if (c > Length(s)) {
    // No character to mark: the question stays on the status line.
    PlaceCursor(s);
    return;
  }

  const auto before = std::make_shared<const LinkSession>(s.link_session);
  s.ui.ShowMessage("Mark Link - Press F4 To Finish");
  InsertAt(s.cursor_line, c, docstore::kTextLinkStart);
  WriteCursorLine(s);
  s.link_session.links_changed = true;
  int m = c + 1;
  s.ui.BodyWindow();
  s.ui.GotoXY(m, s.row);
  s.ui.SetReverse(true);

  // The line is as it was before F4, and so is the cursor's standing on a link.
  const auto cancel = [&] {
    s.ui.SetReverse(false);
    RestoreStatus(s);
    s.cursor_line.erase(static_cast<size_t>(c - 1), 1);
    WriteCursorLine(s, 1);
    PlaceCursor(s);
  };
  while (true) {
    uint8_t key = 0, sc = 0;
    try {
      s.ui.GetKey(key, sc);
    } catch (const platform::EndRequested&) {
      // The session ends without a half-marked link in the frame.
      cancel();
      throw;
    }
    if (key == ch::kEsc) {
      cancel();
      return;
    }
    if (key == 0 && sc == scan::kF4) break;
    if (key == 0 && sc == scan::kRight && m <= Length(s)) {
      if (EndsMarking(s, c, m)) {
        s.ui.Beep();
      } else {
        DrawCell(s, m, true);
        ++m;
      }
    } else if (key == 0 && sc == scan::kEnd) {
      while (m <= Length(s) && !EndsMarking(s, c, m)) {
        DrawCell(s, m, true);
        ++m;
      }
      if (m <= Length(s)) s.ui.Beep();
    } else if (key == 0 && sc == scan::kLeft && m > c + 1) {
      --m;
      DrawCell(s, m, false);
      s.ui.SetReverse(true);
    }
    s.ui.BodyWindow();
    s.ui.GotoXY(m, s.row);
  }

  s.ui.SetReverse(false);
  InsertAt(s.cursor_line, m, docstore::kTextLinkEnd);
  WriteCursorLine(s);
  TakeFrameLinks(s, s.current_frame);
  const std::string marked =
      s.cursor_line.substr(static_cast<size_t>(c - 1), static_cast<size_t>(m - c));
  s.link_session.pending_link_record = strings::NumberText(s.current_frame) + "@" + marked + kBar;
  s.link_session.pending_link_text = marked + static_cast<char>(docstore::kTextLinkEnd);
  s.link_session.link_pending = true;
  s.link_session.undo.before = before;
  s.link_session.undo.after = std::make_shared<const LinkSession>(s.link_session);
  s.col = c;
  // On the new start marker: Del or typing over it would leave the pending line without its
  // link in the frame.
  s.cursor_on_link = true;
  RestoreStatus(s);
}

void CompleteTextLink(EditorState& s) {
  if (!s.link_session.link_pending) return;
  s.link_session.link_pending = false;
  s.link_session.undo = {};
  // The target is the frame being edited, the source frame itself included.
  AddNewSessionLink(s, s.link_session.pending_link_record + strings::NumberText(s.current_frame));
  ShowStatus(s, Status::kLinkEstablished);
  s.ui.WaitKey();
  RestoreStatus(s);
}

namespace {

// Whether the links of two session states are the same, the pending link aside.
bool SameLinks(const LinkSession& a, const LinkSession& b) {
  return a.session_link_count == b.session_link_count && a.session_links == b.session_links &&
         a.deleted_link_count == b.deleted_link_count && a.deleted_links == b.deleted_links &&
         a.taken_frames == b.taken_frames && a.links_changed == b.links_changed &&
         a.deletions_pending == b.deletions_pending;
}

}  // namespace

void CancelPendingLink(EditorState& s) {
  LinkSession& ls = s.link_session;
  if (!ls.link_pending) return;
  const std::string record = ls.pending_link_record;
  const int32_t source = docstore::SourceFrame(record);
  if (source == s.current_frame) {
    StoreCursorLine(s);
    const std::string line_before = s.frame.lines[static_cast<size_t>(s.row - 1)];
    docstore::DropPendingLinkMarkers(s.frame, record);
    LoadCursorLine(s);
    // The cursor keeps its place in the text when the markers stood before it on its row.
    const int dropped = static_cast<int>(line_before.size() - s.cursor_line.size());
    if (dropped > 0) {
      const size_t start = line_before.find(static_cast<char>(docstore::kTextLinkStart));
      if (start != std::string::npos && static_cast<int>(start) + 1 < s.col) {
        const size_t end = line_before.find(static_cast<char>(docstore::kTextLinkEnd), start);
        s.col -= end != std::string::npos && static_cast<int>(end) + 1 < s.col ? 2 : 1;
      }
    }
    ClearAndRedraw(s);
  } else if (source >= 1 && source <= s.frames.LastFrame()) {
    // The source frame was written with the markers when the author left it.
    docstore::FrameRecord f = s.frames.Read(source);
    if (docstore::DropPendingLinkMarkers(f, record)) WriteFrameInRing(s, source, f);
  }
  const PendingLinkUndo undo = ls.undo;
  if (undo.before && undo.after && SameLinks(ls, *undo.after)) {
    ls = *undo.before;
  }
  ls.link_pending = false;
  ls.pending_link_record.clear();
  ls.pending_link_text.clear();
  ls.undo = {};
  s.cursor_on_link = CursorOnLink(s);
  RestoreStatus(s);
}

void MakeProgramLink(EditorState& s) {
  s.cursor_line = strings::TrimTrailingBlanks(s.cursor_line);
  StoreCursorLine(s);
  if (!AskYes(s, "Establish Program Link (y/n) ? ")) {
    RestoreStatus(s);
    return;
  }
  if (!RoomForNewLink(s)) {
    RestoreStatus(s);
    return;
  }
  if (s.link_session.link_pending || Length(s) > kMaxLinkStartLine) {
    // Nothing else: the answered question stays, as for F4 after the line's end.
    PlaceCursor(s);
    return;
  }
  const int c = s.col;
  if (Length(s) <= c) {
    s.ui.MessageAndWait("No Text To Mark - Press A Key To Continue", true);
    RestoreStatus(s);
    return;
  }
  if (!RoomForFrameLinks(s, s.current_frame, 1)) {
    RestoreStatus(s);
    return;
  }
  s.ui.ShowMessage("Enter Program Path\\Name: ");
  std::string command;
  s.ui.ReadField(command, 60, toolkit::FieldMode::kShown);
  if (command.empty()) {
    RestoreStatus(s);
    return;
  }

  s.link_session.links_changed = true;
  InsertAt(s.cursor_line, c, docstore::kProgramLinkStart);
  TakeFrameLinks(s, s.current_frame);
  s.ui.ShowMessage("Mark Text - Press F6 to Finish Marking");
  WriteCursorLine(s);
  s.col = c + 1;
  int m = c + 1;
  std::string marked;
  s.ui.BodyWindow();
  s.ui.GotoXY(m, s.row);
  while (true) {
    uint8_t key = 0, sc = 0;
    try {
      s.ui.GetKey(key, sc);
    } catch (const platform::EndRequested&) {
      s.ui.SetReverse(false);
      s.cursor_line.erase(static_cast<size_t>(c - 1), 1);
      s.col = c;
      WriteCursorLine(s, 1);
      throw;
    }
    if (key == 0 && sc == scan::kF6) break;
    if (key == 0 && sc == scan::kRight && m <= Length(s)) {
      if (EndsMarking(s, c, m)) {
        s.ui.Beep();
      } else {
        DrawCell(s, m, true);
        s.ui.SetReverse(false);
        marked += s.cursor_line[static_cast<size_t>(m - 1)];
        ++m;
      }
    } else if (key == 0 && sc == scan::kLeft && m > c + 1) {
      --m;
      DrawCell(s, m, false);
      marked.pop_back();
    }
    s.ui.BodyWindow();
    s.ui.GotoXY(m, s.row);
  }
  s.ui.SetReverse(false);
  InsertAt(s.cursor_line, m, docstore::kProgramLinkEnd);
  WriteCursorLine(s);
  AddNewSessionLink(s, docstore::ProgramLinkLine(s.current_frame, marked, command));
  s.col = c + 1;
  // Inside the new link (or on its end marker): its text must keep matching its line.
  s.cursor_on_link = true;
  RestoreStatus(s);
}

void DeleteLink(EditorState& s) {
  if (s.link_session.link_pending) return;
  const int c = s.col;
  const uint8_t at = CharAt(s, c);
  if (!docstore::IsLinkChar(at)) {
    s.ui.ShowMessage("Not A Link - Press A Key");
    s.ui.WaitKey();
    // Only the mode and the insert indicator come back here.
    s.ui.StatusWindow();
    s.ui.GotoXY(1, 1);
    s.ui.ClrEol();
    s.ui.SetReverse(true);
    s.ui.Write(" Edit Mode ");
    s.ui.SetReverse(false);
    if (s.insert_mode) {
      s.ui.GotoXY(16, 1);
      s.ui.Write("Insert");
    }
    PlaceCursor(s);
    return;
  }
  if (s.link_session.deleted_link_count >= kDeletedLinkLimit) {
    TwoMessages(s, "Maximum Deleted Links Entered - Press A Key", kSaveThenResume);
    RestoreStatus(s);
    return;
  }
  if (!AskYes(s, "Delete Link (y/n) ? ")) {
    RestoreStatus(s);
    return;
  }
  const char end =
      static_cast<char>(at == docstore::kTextLinkStart      ? docstore::kTextLinkEnd
                        : at == docstore::kProgramLinkStart ? docstore::kProgramLinkEnd
                                                            : docstore::kDocumentLinkMarker);
  if (!RoomForFrameLinks(s, s.current_frame, 0)) {
    RestoreStatus(s);
    return;
  }
  TakeFrameLinks(s, s.current_frame);
  if (s.link_session.session_link_count > 1)
    SortLinkRecords(s.link_session.session_links, s.link_session.session_link_count);

  const auto not_a_link = [&] {
    s.ui.MessageAndWait(kNotALinkContinue);
    RestoreStatus(s);
  };
  // The frame's lines: the run of lines of this source frame in the sorted list, without the
  // lines of links already deleted in this session (a link made again with the same text
  // would otherwise find the deleted one).
  const auto deleted = [&](const std::string& line) {
    for (int k = 1; k <= s.link_session.deleted_link_count; ++k) {
      if (s.link_session.deleted_links[static_cast<size_t>(k)] == line) return true;
    }
    return false;
  };
  std::vector<std::string> frame_lines;
  bool in_run = false;
  for (int i = 1; i <= s.link_session.session_link_count; ++i) {
    const std::string& line = s.link_session.session_links[static_cast<size_t>(i)];
    if (docstore::SourceFrame(line) == s.current_frame) {
      in_run = true;
      if (!deleted(line)) frame_lines.push_back(line);
    } else if (in_run) {
      break;
    }
  }
  if (frame_lines.empty()) return not_a_link();
  const size_t stop = s.cursor_line.find(end, static_cast<size_t>(c));
  if (stop == std::string::npos) return not_a_link();
  const std::string marked =
      s.cursor_line.substr(static_cast<size_t>(c - 1), stop - static_cast<size_t>(c - 1));
  const int found = docstore::FindDefinitionLine(frame_lines, marked);
  if (found < 0) return not_a_link();

  s.link_session.deleted_links[static_cast<size_t>(++s.link_session.deleted_link_count)] =
      frame_lines[static_cast<size_t>(found)];
  s.link_session.deletions_pending = true;
  s.link_session.links_changed = true;
  s.cursor_line.erase(static_cast<size_t>(c - 1), 1);
  s.cursor_line.erase(s.cursor_line.find(end, static_cast<size_t>(c - 1)), 1);
  WriteCursorLine(s, 2);
  s.cursor_line = strings::TrimTrailingBlanks(s.cursor_line);
  StoreCursorLine(s);
  s.cursor_on_link = false;
  RestoreStatus(s);
}

void JournalLinks(EditorState& s, docstore::SessionJournal& journal) {
  // Sorted as the session end sorts them, on a copy: the session goes on with its own order.
  std::array<std::string, kSessionLinkSlots + 1> sorted = s.link_session.session_links;
  if (s.link_session.session_link_count > 1)
    SortLinkRecords(sorted, s.link_session.session_link_count);
  const std::vector<std::string> lines = Slots(sorted.data(), s.link_session.session_link_count);

  std::set<int32_t> taken = s.link_session.taken_frames;
  // A frame with lines in the session whose old group was never taken would lose that
  // group in the merge; its old lines go in front of the session's instead.
  const bool old_groups = s.link_file_present && s.links.is_open();
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t f = docstore::SourceFrame(lines[i]);
    if (old_groups && (i == 0 || docstore::SourceFrame(lines[i - 1]) != f) && taken.count(f) == 0) {
      if (const int32_t offset = LinkOffset(s, f); offset != 0) {
        for (auto& old : s.links.FrameLinesEditor(offset)) journal.links.push_back(std::move(old));
      }
      taken.insert(f);
    }
    journal.links.push_back(lines[i]);
  }
  if (s.link_session.deletions_pending)
    journal.deleted = Slots(s.link_session.deleted_links.data(), s.link_session.deleted_link_count);
  journal.taken_frames.assign(taken.begin(), taken.end());
}

}  // namespace fv::editor

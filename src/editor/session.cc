// The editing session: its start, the key loop, the moves between frames and the end of the
// session. The frame view the tools share is in frame_view.cc.
#include <algorithm>
#include <string>

#include "docstore/links.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/keys.h"
#include "platform/orderly_end.h"
#include "platform/program.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace scan = platform::scan;

// KeyLoop compares the whole flag byte with these two values, so a further flag set beside them
// sends the character through HandleCharacter instead of straight into the text.
constexpr uint8_t kAltShift = 8, kAltInsertShift = 136;

// The message of FrameInFile overwrites the status line, so it is put back before the caller gives
// up the move. The caller has saved the current frame by then and stays on it.
bool FrameReadable(EditorState& s, int32_t n) {
  if (FrameInFile(s, n)) return true;
  RestoreStatus(s);
  return false;
}

// The frame shown after a move: cursor at the top left, its first line as the cursor line.
void ShowMovedFrame(EditorState& s) {
  s.col = 1;
  s.row = 1;
  LoadCursorLine(s);
  ClearAndRedraw(s);
}

}  // namespace

void ResetSessionState(EditorState& s) {
  s.link_session = LinkSession{};
  ResetIndexState(s);
  s.block.pending_block_action = BlockAction::kNone;
  s.block.block_line_count = 0;
  ResetSearchState(s);
  s.cursor_on_link = false;
  s.ending_on_signal = false;
  s.journal.journal_written = false;
  s.journal.journal_frames.clear();
  s.journal.disk_frame_known = false;
  s.journal.first_new_frame = 0;
  SetTabStops(s);
}

void EditorSession(EditorState& s) {
  ResetSessionState(s);

  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.StatusWindow();
  s.ui.WriteSeparator();
  s.ui.BodyWindow();

  s.col = 1;
  s.row = 1;
  s.insert_mode = true;
  s.show_insert = true;
  s.show_repeat = s.show_draw_box = s.show_mark_block = s.show_last_frame = false;
  s.quit = false;
  s.repeat_char = 0;
  s.menu_mode = false;
  for (auto& line : s.frame.lines) line.clear();

  if (s.link_file_present) {
    const platform::DosFileSystem& fs = s.fs;
    int code = s.links.Open(fs, docstore::LinkFilePath(s.entry));
    if (code != 0) throw platform::IoError(code, docstore::LinkFilePath(s.entry));
    code = s.locations.Open(fs, docstore::LocationFilePath(s.entry), true);
    if (code != 0) throw platform::IoError(code, docstore::LocationFilePath(s.entry));

    // Frame 1's previous frame names the last frame; a damaged ring falls back on the file.
    const int32_t records_last = s.frames.LastFrame();
    if (records_last < 1)
      throw platform::IoError(platform::dos::kDiskReadError, docstore::FrameFilePath(s.entry));
    const int32_t prev = s.frames.Read(1).prev_frame;
    s.last_frame = prev >= 1 && prev <= records_last ? prev : records_last;
    // The ring stays closed on disk during the session: an editor that dies leaves a
    // document that still reads round.
    s.current_frame = s.entry.start_frame;
    if (s.current_frame < 1 || s.current_frame > s.last_frame) s.current_frame = 1;
    ReadFrame(s, s.current_frame);
    s.cursor_line = s.frame.lines[0];
    s.cursor_on_link =
        !s.cursor_line.empty() && docstore::IsStartMarker(static_cast<uint8_t>(s.cursor_line[0]));
    RedrawFrame(s);
  } else {
    s.current_frame = 1;
    s.last_frame = 1;
    s.cursor_line.clear();
    s.line_count = 1;
    s.frame.line_count = 1;
    s.frame.prev_frame = 1;
    s.frame.next_frame = 1;
  }

  // A new document is a change already: killed before its end, it still gets its link file.
  if (!s.link_file_present) SyncJournal(s);
  if (s.current_frame == s.last_frame) ShowStatus(s, Status::kLastFrameOn);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);

  try {
    KeyLoop(s);
  } catch (const platform::EndRequested&) {
    // The terminal closed or the system shuts down: end as a confirmed quit would.
    s.ending_on_signal = true;
  }
  EndSession(s);
}

void KeyLoop(EditorState& s) {
  while (!s.quit) {
    const platform::Key key = s.ui.GetInput();
    if (platform::IsMouse(key)) {
      HandleMouse(s, key.mouse);
      if (!s.quit) SyncJournalIfChanged(s);
      continue;
    }
    const uint8_t c = s.ui.key_ch(), sc = s.ui.key_scan();
    if (!(c == 0 && sc == scan::kF2)) s.repeat_char = sc != 0 ? sc : c;
    // A character entered with Alt and the keypad is always typed, whatever its code.
    if (c != 0 && sc == 0 &&
        (s.ui.shift_flags() == kAltShift || s.ui.shift_flags() == kAltInsertShift)) {
      TypeCharacter(s, c);
      PlaceCursor(s);
      continue;
    }
    if (c != 0 || sc != 0) HandleKey(s, c, sc);
    if (!s.quit) SyncJournalIfChanged(s);
  }
}

void HandleKey(EditorState& s, uint8_t c, uint8_t sc) {
  // A character key is its character, whatever scan code came with it.
  if (const Command* command = CommandForKey(0, c, c != 0 ? 0 : sc)) {
    RunFromKey(s, *command);
  } else if (c != 0) {
    TypeCharacter(s, c);
  }
  if (!s.quit) PlaceCursor(s);
}

void PreviousFrame(EditorState& s) {
  if (s.current_frame <= 1) return;
  s.cursor_on_link = false;
  if (s.row == kFrameRows) s.line_count = kFrameRows;
  if (s.current_frame == s.last_frame) {
    s.frame.prev_frame = s.current_frame - 1;
    SaveFrame(s);
    ShowStatus(s, Status::kLastFrameOff);
  } else {
    SaveFrame(s);
  }
  const int32_t target = s.frame.prev_frame;
  if (!FrameReadable(s, target)) return;
  s.current_frame = target;
  ReadFrame(s, target);
  ShowMovedFrame(s);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

void NextFrame(EditorState& s) {
  if (s.current_frame == s.last_frame) {
    ShowBottomNote(s, "Last Frame - " + KeyText(CommandForAction(NewFrame)->keys[0]) + " Adds One");
    return;
  }
  s.cursor_on_link = false;
  SaveFrame(s);
  const int32_t target = s.frame.next_frame;
  if (!FrameReadable(s, target)) return;
  s.current_frame = target;
  ReadFrame(s, target);
  ShowMovedFrame(s);
  if (s.current_frame == s.last_frame) ShowStatus(s, Status::kLastFrameOn);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

void FirstFrame(EditorState& s) {
  s.cursor_on_link = false;
  SaveFrame(s);
  int32_t target = s.entry.start_frame;
  if (target < 1 || target > s.last_frame) target = 1;
  s.current_frame = target;
  ReadFrame(s, target);
  ShowMovedFrame(s);
  // The indicator goes off even when the start frame is the last frame.
  ShowStatus(s, Status::kLastFrameOff);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

void LastFrame(EditorState& s) {
  s.cursor_on_link = false;
  SaveFrame(s);
  s.current_frame = s.last_frame;
  ReadFrame(s, s.last_frame);
  ShowMovedFrame(s);
  ShowStatus(s, Status::kLastFrameOn);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

void NewFrame(EditorState& s) {
  s.cursor_on_link = false;
  const int32_t last = s.last_frame;
  if (s.current_frame == last) {
    s.frame.prev_frame = last == 1 ? 1 : last - 1;
    s.frame.next_frame = last + 1;
  }
  SaveFrame(s);
  // The journal knows of the new frame before any of its writes: a kill between them is
  // finished by the next program, which links the appended frames in order.
  s.last_frame = last + 1;
  if (s.journal.first_new_frame == 0) s.journal.first_new_frame = last + 1;
  SyncJournal(s);
  // The new frame reaches the disk before the frames that lead to it, so a kill on the way
  // leaves a ring that reads round, and the next session finds the frame as the last one.
  docstore::FrameRecord appended;
  appended.line_count = 1;
  appended.prev_frame = last;
  WriteFrameInRing(s, last + 1, appended);
  docstore::FrameRecord before = s.frames.Read(last);
  before.next_frame = last + 1;
  s.frames.Write(last, before);
  WriteFrameInRing(s, 1, s.frames.Read(1));
  s.frame.prev_frame = last;
  s.frame.next_frame = last + 1;
  s.current_frame = last + 1;
  s.locations.Write(last + 1, 0);
  s.journal.disk_frame = InRing(s, last + 1, appended);
  s.journal.disk_frame_known = true;

  s.line_count = 1;
  s.frame.line_count = 1;
  s.col = 1;
  s.row = 1;
  for (auto& line : s.frame.lines) line.clear();
  s.cursor_line.clear();

  s.ui.BodyWindow();
  s.ui.ClrScr();
  ShowStatus(s, Status::kLastFrameOn);
  ShowStatus(s, Status::kEditMode);
}

void QuitEditing(EditorState& s) {
  if (s.link_session.link_pending) return;
  // The lines of a block cut for a move live only in the block until Ctrl-K V puts them in.
  s.ui.ShowMessage(s.block.pending_block_action == BlockAction::kMove
                       ? "A Cut Block Is Not Placed - Quit Anyway (y/n) ? "
                       : "Quit Editing (y/n) ? ");
  const char answer = s.ui.ReadChoice();
  if (answer == 'y' || answer == 'Y') {
    s.quit = true;
    return;
  }
  RestoreStatus(s);
}

namespace {

// A session end that cannot write says which file and why, and offers to try again (after
// room was made, say); otherwise the program ends with the journal kept, which the next
// program that opens the document carries out. True to try again.
bool TryAgainAfter(EditorState& s, const platform::IoError& e) {
  if (s.ending_on_signal) return false;
  const std::string why = " (" + platform::DosErrorText(e.code()) + ") - Try Again (y/n) ? ";
  std::string file = e.file();
  if (file.size() + why.size() + 12 > 79) {
    const platform::PathParts parts = platform::DosFileSystem::SplitPath(file);
    file = parts.name + parts.ext;
  }
  s.ui.FullWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Beep();
  s.ui.Write("Can't Write " + file + why);
  char answer = 0;
  try {
    answer = s.ui.ReadChoice();
  } catch (const platform::EndRequested&) {
    s.ending_on_signal = true;
  }
  if (answer != 'y' && answer != 'Y') return false;
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  return true;
}

}  // namespace

void EndSession(EditorState& s) {
  const platform::DosFileSystem& fs = s.fs;
  // The frame being edited, as the journal gives it to the files.
  StoreCursorLine(s);
  s.frame.line_count = static_cast<int16_t>(std::max(s.line_count, s.row));
  if (s.current_frame == s.last_frame) {
    s.frame.prev_frame = s.current_frame == 1 ? 1 : s.current_frame - 1;
  }
  if (s.new_document && s.catalogue.is_open()) {
    // The document information form may have changed the entry during the session.
    s.catalogue.Write(s.entry_record, s.entry);
    s.catalogue.Close();
  }
  s.ui.FullWindow();
  s.ui.ClrScr();

  if (s.link_session.links_changed && s.link_session.session_link_count > 1) {
    SortLinkRecords(s.link_session.session_links, s.link_session.session_link_count);
  }
  // A pending link's markers leave its frame (the quit question is refused while one is
  // pending, so only an end without questions finds one).
  const docstore::SessionJournal journal = BuildJournal(s);
  // The search's hold on the index file, which the merge replaces.
  s.index_session.index_search_file.Close();
  // A session that changed nothing needs no journal to end: its end writes what the files say.
  bool again = false,
       journal_on_disk = !s.journal.journal_written && s.link_file_present &&
                         !s.link_session.links_changed && !s.index_session.index_changed &&
                         s.journal.first_new_frame == 0 && !s.link_session.link_pending &&
                         !FrameNeedsJournal(s, s.current_frame, journal.frames.front().frame);
  docstore::DeletionResult result = docstore::DeletionResult::kApplied;
  while (true) {
    try {
      if (!journal_on_disk) {
        WriteSessionJournal(s, journal);
        journal_on_disk = true;
      }
      s.frames.Close();
      s.links.Close();
      s.locations.Close();
      result = docstore::FinishSession(fs, s.entry, journal, again);
      break;
    } catch (const platform::IoError& e) {
      if (!TryAgainAfter(s, e)) {
        if (s.journal.journal_written && docstore::JournalExists(fs, s.entry)) {
          platform::ReportAtEnd("the session is kept in " + docstore::JournalFilePath(s.entry) +
                                "; the next fvedit of the document finishes it");
        }
        throw;
      }
      again = true;
    }
  }

  if (result == docstore::DeletionResult::kNotALinkFile) {
    // The deletions were not applied; the location file was rebuilt all the same.
    s.ui.FullWindow();
    s.ui.GotoXY(1, 1);
    if (s.ending_on_signal) {
      s.ui.WriteLn("ERROR in Link File");
      return;
    }
    s.ui.WriteLn("ERROR in Link File - Press A Key");
    try {
      s.ui.WaitKey();
    } catch (const platform::EndRequested&) {
      // The session end is done.
    }
  }
}

}  // namespace fv::editor

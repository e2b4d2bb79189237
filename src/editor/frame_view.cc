// The frame view every tool works through: the frame buffer and the cursor line, the frame's
// reads and writes, the redraws, the cursor and the status line.
#include <algorithm>
#include <string>

#include "editor/commands.h"
#include "editor/editor.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

using strings::NumberText;

struct Indicator {
  int column;
  const char* word;
  bool EditorState::*flag;
};
// Indexed by code - 5 (on) and code - 10 (off).
constexpr Indicator kIndicators[] = {
    {16, "Insert", &EditorState::show_insert},
    {26, "Repeat", &EditorState::show_repeat},
    {36, "DrawBox", &EditorState::show_draw_box},
    {47, "MarkBlock", &EditorState::show_mark_block},
    {60, "LastFrame", &EditorState::show_last_frame},
};

void ShowPendingLink(EditorState& s) {
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  std::string text = s.link_session.pending_link_text;
  if (text.size() + 16 > 78) text = text.substr(0, text.size() - 16) + " ...";
  s.ui.PutText(1, 1, "F5 To Link From " + text);
}

// The bottom row's hint lies between "Frame: N" (17 columns at the most) and "ESC = Menu"
// at column 70, a blank either side.
constexpr int kHintColumn = 19, kMenuColumn = 70;

// The bottom row with `middle` (the mode's hint, or a note) between frame number and menu.
void ShowBottomRow(EditorState& s, const std::string& middle) {
  s.ui.BottomWindow();
  s.ui.GotoXY(1, 2);
  s.ui.ClrEol();
  s.ui.Write("Frame: " + NumberText(s.current_frame));
  s.ui.GotoXY(kHintColumn, 2);
  s.ui.Write(strings::LeftText(middle, kHintWidth));
  s.ui.GotoXY(kMenuColumn, 2);
  s.ui.Write("ESC = Menu");
}

void ShowBottomRow(EditorState& s) { ShowBottomRow(s, ModeHint(s, kHintWidth)); }

}  // namespace

void ReadFrame(EditorState& s, int32_t n) {
  s.frame = s.frames.Read(n);
  s.journal.disk_frame = s.frame;
  s.journal.disk_frame_known = true;
  // A damaged record may claim any line count; the session works with 1 to 20.
  s.line_count = std::clamp<int>(s.frame.line_count, 1, kFrameRows);
  s.frame.line_count = static_cast<int16_t>(s.line_count);
}

bool FrameInFile(EditorState& s, int32_t n, int32_t lowest) {
  if (n >= lowest && n <= s.frames.LastFrame()) return true;
  s.ui.MessageAndWait("Frame " + NumberText(n) + " Does Not Exist - Press A Key", true);
  return false;
}

int32_t LinkOffset(EditorState& s, int32_t n) {
  if (s.link_session.taken_frames.count(n) != 0 || !s.locations.is_open()) return 0;
  return s.locations.Read(n);
}

void ShowStatus(EditorState& s, Status code) {
  s.ui.StatusWindow();
  const int n = static_cast<int>(code);
  const auto in = [n](Status first, Status last) {
    return n >= static_cast<int>(first) && n <= static_cast<int>(last);
  };
  if (code == Status::kEditMode) {
    if (s.link_session.link_pending) {
      ShowPendingLink(s);
    } else {
      s.ui.GotoXY(1, 1);
      s.ui.SetReverse(true);
      s.ui.Write(" Edit Mode ");
      s.ui.SetReverse(false);
      for (const Indicator& ind : kIndicators) {
        if (!(s.*ind.flag)) continue;
        s.ui.GotoXY(ind.column, 1);
        s.ui.Write(ind.word);
      }
    }
  } else if (in(Status::kInsertOn, Status::kLastFrameOn)) {
    const Indicator& ind = kIndicators[n - static_cast<int>(Status::kInsertOn)];
    s.ui.GotoXY(ind.column, 1);
    s.ui.Write(ind.word);
    s.*ind.flag = true;
  } else if (in(Status::kInsertOff, Status::kLastFrameOff)) {
    const Indicator& ind = kIndicators[n - static_cast<int>(Status::kInsertOff)];
    s.ui.GotoXY(ind.column, 1);
    s.ui.Write(strings::Spaces(static_cast<int>(std::string(ind.word).size())));
    s.*ind.flag = false;
  } else if (code == Status::kPendingLink) {
    ShowPendingLink(s);
  } else if (code == Status::kLinkEstablished) {
    s.ui.GotoXY(1, 1);
    s.ui.ClrEol();
    s.ui.Write("Link Established - Press A Key To Continue");
  }
  ShowBottomRow(s);
  s.ui.BodyWindow();
}

void ShowBottomNote(EditorState& s, const std::string& note) {
  ShowBottomRow(s, note);
  PlaceCursor(s);
}

void StoreCursorLine(EditorState& s) {
  s.frame.lines[static_cast<size_t>(s.row - 1)] =
      strings::LeftText(strings::TrimTrailingBlanks(s.cursor_line), kStoredLine);
}

void LoadCursorLine(EditorState& s) {
  s.cursor_line = s.frame.lines[static_cast<size_t>(s.row - 1)];
}

// On the disk the ring stays closed during the session, whatever the frame in memory says
// (the last frame leads to frame 1, frame 1 back to the last): an editor that dies leaves a
// document that reads round. The session end writes the same ring.
void WriteFrameInRing(EditorState& s, int32_t n, const docstore::FrameRecord& f) {
  const docstore::FrameRecord out = InRing(s, n, f);
  s.frames.Write(n, out);
  // On the file at once: a failing disk is found at the frame's own write, not later.
  s.frames.Flush();
  if (n == s.current_frame) {
    s.journal.disk_frame = out;
    s.journal.disk_frame_known = true;
  }
}

void SaveFrame(EditorState& s) {
  StoreCursorLine(s);
  int count = std::max(s.line_count, s.row);
  if (s.row == kFrameRows) count = kFrameRows;
  s.frame.line_count = static_cast<int16_t>(count);
  // The journal first: a kill after the frame's write must find its links too.
  if (FrameNeedsJournal(s, s.current_frame, InRing(s, s.current_frame, s.frame))) SyncJournal(s);
  WriteFrameInRing(s, s.current_frame, s.frame);
}

void RedrawFrame(EditorState& s) {
  s.ui.BodyWindow();
  for (int k = 1; k <= s.line_count; ++k) {
    // The cursor row shows the working copy, which may not be stored yet.
    s.ui.PutText(1, k, k == s.row ? s.cursor_line : s.frame.lines[static_cast<size_t>(k - 1)]);
  }
}

void ClearAndRedraw(EditorState& s) {
  s.ui.BodyWindow();
  s.ui.ClrScr();
  RedrawFrame(s);
}

void PlaceCursor(EditorState& s) {
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

void RestoreStatus(EditorState& s) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

}  // namespace fv::editor

// The repeat-character and box-drawing modes: the cursor keys write one chosen character, or
// the single or double line-drawing characters of the code page, wherever the cursor goes.
// Neither mode writes over a link marker.
#include <algorithm>
#include <string>

#include "docstore/links.h"
#include "editor/editor.h"
#include "platform/keys.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace ch = platform::ch;
namespace scan = platform::scan;
using docstore::IsLinkChar;

constexpr char kBlank = ' ';
constexpr int kLastColumn = kStoredLine;
constexpr int kPromptColumn = 36;
constexpr char kStylePrompt[] = "(S)ingle or (D)ouble : ";
constexpr int kStylePromptCells = 24;  // the prompt and the letter echoed after it

struct BoxChars {
  uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};
constexpr BoxChars kSingle{196, 179, 218, 191, 192, 217};
constexpr BoxChars kDouble{205, 186, 201, 187, 200, 188};

std::string& FrameLine(EditorState& s, int row) {
  return s.frame.lines[static_cast<size_t>(row - 1)];
}

// The cursor line padded with blanks up to the column before the cursor.
void PadToCursor(EditorState& s) {
  if (static_cast<int>(s.cursor_line.size()) < s.col - 1) {
    s.cursor_line.resize(static_cast<size_t>(s.col - 1), kBlank);
  }
}

// Writes c at the cursor column, with blanks before it where the line is shorter; a character
// already there is replaced.
void WriteAtCursor(EditorState& s, uint8_t c) {
  if (static_cast<int>(s.cursor_line.size()) < s.col) {
    s.cursor_line.resize(static_cast<size_t>(s.col), kBlank);
  }
  s.cursor_line[static_cast<size_t>(s.col - 1)] = static_cast<char>(c);
}

// The character at the cursor shown at its screen position.
void ShowAtCursor(EditorState& s) {
  s.ui.BodyWindow();
  s.ui.PutText(s.col, s.row, s.cursor_line.substr(static_cast<size_t>(s.col - 1), 1));
}

bool OnLinkMarker(const EditorState& s) { return IsLinkChar(CharAt(s, s.col)); }

// A move onto row s.row from the row above: a row beyond the frame's lines becomes its new
// last line.
void EnterRowBelow(EditorState& s, bool pad_new_line) {
  if (s.row > s.line_count) {
    FrameLine(s, s.row).clear();
    s.cursor_line.clear();
    if (pad_new_line) PadToCursor(s);
    s.line_count = std::min(s.row, kFrameRows);
  } else {
    LoadCursorLine(s);
  }
}

// The key of a mode: F2 or F3 ends it, Esc as well when the menu started it.
bool EndsMode(const EditorState& s, uint8_t c, uint8_t sc, uint8_t end_scan) {
  return (c == 0 && sc == end_scan) || (c == ch::kEsc && s.menu_mode);
}

// Leaving a mode: the cursor may have been left on a marker that no key touched, where Del or
// Backspace would break the link apart.
void LeaveMode(EditorState& s) { s.cursor_on_link = CursorWithinLink(s); }

void RepeatMove(EditorState& s, uint8_t sc) {
  const uint8_t c = s.repeat_char;
  switch (sc) {
    case scan::kRight:
      if (s.col > kMaxRightColumn) return;
      WriteAtCursor(s, c);
      StoreCursorLine(s);
      ShowAtCursor(s);
      ++s.col;
      break;
    case scan::kLeft:
      if (s.col == 1) return;
      WriteAtCursor(s, c);
      StoreCursorLine(s);
      ShowAtCursor(s);
      --s.col;
      break;
    case scan::kDown:
      if (s.row >= kFrameRows) return;
      if (s.cursor_line.empty()) PadToCursor(s);
      WriteAtCursor(s, c);
      WriteCursorLine(s);
      StoreCursorLine(s);
      ++s.row;
      if (s.row > s.line_count) {
        EnterRowBelow(s, false);
      } else {
        LoadCursorLine(s);
        PadToCursor(s);
      }
      break;
    case scan::kUp:
      if (s.row <= 1) return;
      if (s.cursor_line.empty()) PadToCursor(s);
      WriteAtCursor(s, c);
      WriteCursorLine(s);
      StoreCursorLine(s);
      --s.row;
      LoadCursorLine(s);
      PadToCursor(s);
      break;
    default:
      break;
  }
}

void BoxKey(EditorState& s, uint8_t sc, const BoxChars& box) {
  switch (sc) {
    case scan::kRight:
      if (s.col > kMaxRightColumn) return;
      WriteAtCursor(s, box.horizontal);
      ShowAtCursor(s);
      ++s.col;
      break;
    case scan::kLeft:
      if (s.col == 1) return;
      WriteAtCursor(s, box.horizontal);
      ShowAtCursor(s);
      StoreCursorLine(s);
      --s.col;
      break;
    case scan::kDown:
      if (s.row >= kFrameRows) return;
      WriteAtCursor(s, box.vertical);
      WriteCursorLine(s);
      StoreCursorLine(s);
      ++s.row;
      EnterRowBelow(s, false);
      break;
    case scan::kUp:
      if (s.row <= 1) return;
      WriteAtCursor(s, box.vertical);
      WriteCursorLine(s);
      StoreCursorLine(s);
      --s.row;
      LoadCursorLine(s);
      if (s.cursor_line.empty()) PadToCursor(s);
      break;
    // The corners follow the keypad (7 9 1 3) and move on clockwise along the next side.
    case scan::kHome:
      if (s.cursor_line.empty()) PadToCursor(s);
      WriteAtCursor(s, box.top_left);
      ShowAtCursor(s);
      // The cursor never leaves the screen's last column.
      if (s.col < kLastColumn) ++s.col;
      StoreCursorLine(s);
      break;
    case scan::kPgUp:
      if (s.cursor_line.empty()) PadToCursor(s);
      WriteAtCursor(s, box.top_right);
      ShowAtCursor(s);
      StoreCursorLine(s);
      if (s.row < kFrameRows) {
        ++s.row;
        EnterRowBelow(s, true);
      }
      break;
    case scan::kPgDn:
      if (s.cursor_line.empty()) PadToCursor(s);
      WriteAtCursor(s, box.bottom_right);
      ShowAtCursor(s);
      StoreCursorLine(s);
      if (s.col > 1) --s.col;
      break;
    case scan::kEnd:
      if (s.cursor_line.empty()) PadToCursor(s);
      WriteAtCursor(s, box.bottom_left);
      ShowAtCursor(s);
      StoreCursorLine(s);
      if (s.row > 1) {
        --s.row;
        LoadCursorLine(s);
      }
      break;
    default:
      break;
  }
}

}  // namespace

bool CursorWithinLink(const EditorState& s) {
  return IsLinkChar(CharAt(s, s.col)) || ScanCursorMarkers(s).open_before;
}

void RepeatMode(EditorState& s) {
  ShowStatus(s, Status::kRepeatOn);
  PadToCursor(s);
  PlaceCursor(s);
  while (true) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (EndsMode(s, c, sc, scan::kF2)) break;
    if (c != 0 ||
        (sc != scan::kRight && sc != scan::kLeft && sc != scan::kUp && sc != scan::kDown)) {
      continue;
    }
    if (OnLinkMarker(s)) {
      s.ui.Beep();
      s.cursor_on_link = true;
      continue;
    }
    RepeatMove(s, sc);
    PlaceCursor(s);
  }
  LeaveMode(s);
  ShowStatus(s, Status::kRepeatOff);
  PlaceCursor(s);
}

void ChooseBoxStyle(EditorState& s) {
  s.drawing.box_style = 0;
  StoreCursorLine(s);
  s.ui.StatusWindow();
  s.ui.GotoXY(kPromptColumn, 1);
  s.ui.Write(kStylePrompt);
  while (true) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (c == ch::kEsc) {
      RestoreStatus(s);
      return;
    }
    if (c == 'S' || c == 's' || c == 'D' || c == 'd') {
      s.ui.Write(std::string(1, static_cast<char>(c)));
      s.drawing.box_style = c == 'S' || c == 's' ? 1 : 2;
      break;
    }
  }
  s.ui.StatusWindow();
  s.ui.GotoXY(kPromptColumn, 1);
  s.ui.Write(strings::Spaces(kStylePromptCells));
  ShowStatus(s, Status::kDrawBoxOn);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

void BoxMode(EditorState& s) {
  // Nothing to draw when the style question was given up.
  if (s.drawing.box_style == 0) return;
  const BoxChars& box = s.drawing.box_style == 1 ? kSingle : kDouble;
  LoadCursorLine(s);
  PlaceCursor(s);
  while (true) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (c == 0 && sc == scan::kF3) break;
    if (OnLinkMarker(s)) {
      s.ui.Beep();
      continue;
    }
    if (EndsMode(s, c, sc, scan::kF3)) break;
    if (c == 0) BoxKey(s, sc, box);
    PlaceCursor(s);
  }
  s.drawing.box_style = 0;
  LeaveMode(s);
  ShowStatus(s, Status::kDrawBoxOff);
  ShowStatus(s, Status::kEditMode);
  PlaceCursor(s);
}

}  // namespace fv::editor

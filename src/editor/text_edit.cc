// Typing and line editing on the current frame: cursor movement, insert and overwrite typing
// with word wrap, Enter, Tab, Backspace, Del, line deletion, and the protection of link
// markers through the session's CursorOnLink flag.
#include <algorithm>
#include <string>

#include "docstore/links.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "strings/strings.h"

namespace fv::editor {
namespace {

using docstore::IsEndMarker;
using docstore::IsLinkChar;
using docstore::IsStartMarker;

constexpr uint8_t kBlank = ' ';

int Length(const EditorState& s) { return static_cast<int>(s.cursor_line.size()); }

std::string& FrameLine(EditorState& s, int row) {
  return s.frame.lines[static_cast<size_t>(row - 1)];
}

// The column after the end of a line of `length` characters, kept on the screen: lines read
// from a file may hold 80 characters.
int ColumnAfter(int length) { return std::min(length + 1, kStoredLine); }

// Whether a break or an insertion in front of column `col` would cut a link of `line` apart.
bool CutsLink(const std::string& line, int col) {
  return docstore::ScanMarkers(line, col).inside_closed;
}

// Going left from the cursor, a start marker met before an end marker (240 counts as a start
// here): inside a link as Up and Down and the block commands count it.
bool LinkOpensLeft(const EditorState& s) { return IsStartMarker(ScanCursorMarkers(s).nearest); }

// The end of every operation: wherever the cursor stands on a link the flag is set, so the
// movement rules only say where they keep it set beyond that (after an end marker passed going
// left, after a start marker without its end) or clear it. A start marker the cursor lands on
// is set here, as are the places the rules alone would miss (column 1 after Home or Ctrl-End,
// an end marker reached by Up or Down, a start marker reached by overwriting), where Del or
// typing would break the link apart.
void Finish(EditorState& s) {
  if (CursorOnLink(s)) s.cursor_on_link = true;
  PlaceCursor(s);
}

// Row `r` of the body window as the frame holds it: the cursor line at the cursor row,
// nothing below the last line.
void ShowRow(EditorState& s, int r) {
  if (r == s.row) {
    WriteCursorLine(s);
    return;
  }
  const std::string text = r <= s.line_count ? FrameLine(s, r) : std::string();
  std::string cells = text.substr(0, kStoredLine);
  cells.resize(kStoredLine, kBlank);
  s.ui.BodyWindow();
  s.ui.PutText(1, r, cells);
}

void ShowRowsFrom(EditorState& s, int from) {
  for (int r = std::max(from, 1); r <= kFrameRows; ++r) ShowRow(s, r);
}

// Inserts `text` as line n; the lines from n on move down one (the caller checked that the
// frame has fewer than 20 lines).
void InsertFrameLine(EditorState& s, int n, std::string text) {
  for (int i = kFrameRows; i > n; --i) FrameLine(s, i) = std::move(FrameLine(s, i - 1));
  FrameLine(s, n) = std::move(text);
  s.line_count = std::min(std::max(s.line_count, n - 1) + 1, kFrameRows);
}

// Removes line n; the lines below move up one and line 20 becomes empty.
void RemoveFrameLine(EditorState& s, int n) {
  for (int i = n; i < kFrameRows; ++i) FrameLine(s, i) = std::move(FrameLine(s, i + 1));
  FrameLine(s, kFrameRows).clear();
  s.line_count = std::max(s.line_count - 1, 1);
}

void ChangeRow(EditorState& s, int row) {
  StoreCursorLine(s);
  s.row = row;
  LoadCursorLine(s);
}

void TypeInto(EditorState& s, uint8_t ch) {
  if (s.cursor_on_link) {
    s.ui.Beep();
    return;
  }
  // Columns past 78 (End and the word moves on long lines read from a file) wrap like column
  // 78, so that typing never makes a line longer than the stored width.
  if (s.col >= kWrapColumn) {
    WrapWord(s, ch);
    return;
  }
  if (Length(s) < s.col - 1) s.cursor_line.resize(static_cast<size_t>(s.col - 1), kBlank);
  const auto at = static_cast<size_t>(s.col - 1);
  if (!s.insert_mode) {
    if (IsStartMarker(CharAt(s, s.col))) {
      s.ui.Beep();
      return;
    }
    if (at < s.cursor_line.size()) {
      s.cursor_line[at] = static_cast<char>(ch);
    } else {
      s.cursor_line.push_back(static_cast<char>(ch));
    }
    ++s.col;
    WriteCursorLine(s);
    return;
  }
  // A full line (78, or more when read from a file) splits at the cursor instead of growing.
  if (Length(s) < kMaxTypedLine) {
    s.cursor_line.insert(at, 1, static_cast<char>(ch));
    ++s.col;
    WriteCursorLine(s);
    return;
  }
  if (s.line_count >= kFrameRows) {
    // A full line in a full frame: no row takes the rest of the line.
    s.ui.Beep();
    return;
  }
  InsertFrameLine(s, s.row + 1, s.cursor_line.substr(at));
  s.cursor_line.resize(at);
  s.cursor_line.push_back(static_cast<char>(ch));
  StoreCursorLine(s);
  ++s.col;
  ShowRowsFrom(s, s.row);
}

}  // namespace

void SetTabStops(EditorState& s) {
  s.tab_stops.fill(false);
  s.tab_stops[1] = true;
  for (int c = kTabWidth; c <= kMaxTypedLine; c += kTabWidth) {
    s.tab_stops[static_cast<size_t>(c)] = true;
  }
}

uint8_t CharAt(const EditorState& s, int col) {
  if (col < 1 || col > static_cast<int>(s.cursor_line.size())) return 0;
  return static_cast<uint8_t>(s.cursor_line[static_cast<size_t>(col - 1)]);
}

docstore::MarkerScan ScanCursorMarkers(const EditorState& s) {
  return docstore::ScanMarkers(s.cursor_line, s.col);
}

bool CursorOnLink(const EditorState& s) {
  return IsStartMarker(CharAt(s, s.col)) || ScanCursorMarkers(s).inside_closed;
}

void WriteCursorLine(EditorState& s, int /*blanks*/) {
  // The row is written to its end, which clears whatever blanks a caller asks for and anything
  // else a longer line left there.
  std::string cells = s.cursor_line.substr(0, kStoredLine);
  cells.resize(kStoredLine, kBlank);
  s.ui.BodyWindow();
  s.ui.PutText(1, s.row, cells);
}

void TypeCharacter(EditorState& s, uint8_t ch) {
  s.ui.SetCursorShape(toolkit::kCursorHidden);
  TypeInto(s, ch);
  s.ui.SetCursorShape(toolkit::kCursorShown);
  Finish(s);
}

void WrapWord(EditorState& s, uint8_t ch) {
  // A character the line limit refuses is heard, as every refused key is.
  if (s.line_count >= kFrameRows || s.row >= kFrameRows) {
    s.ui.Beep();
    return;
  }
  // The last blank before column 78 that is not inside a link: a link never spans lines.
  int p = 0;
  const int last = std::min(Length(s), kWrapColumn - 1);
  for (int c = last; c >= 1; --c) {
    if (CharAt(s, c) == kBlank && !CutsLink(s.cursor_line, c)) {
      p = c;
      break;
    }
  }
  if (p == 0) {
    s.ui.Beep();
    return;
  }
  std::string moved = s.cursor_line.substr(static_cast<size_t>(p));
  moved.push_back(static_cast<char>(ch));
  s.cursor_line.resize(static_cast<size_t>(p - 1));
  StoreCursorLine(s);
  const int from = s.row;
  const int next = s.row + 1;
  if (!s.insert_mode) {
    if (next <= s.line_count) {
      std::string& line = FrameLine(s, next);
      if (line.size() < moved.size()) line.resize(moved.size(), kBlank);
      line.replace(0, moved.size(), moved);
    } else {
      FrameLine(s, next) = moved;
      s.line_count = next;
    }
  } else if (s.row < s.line_count) {
    InsertFrameLine(s, next, moved);
  } else {
    FrameLine(s, next) = moved;
    s.line_count = next;
  }
  s.row = next;
  LoadCursorLine(s);
  s.col = static_cast<int>(moved.size()) + 1;
  ShowRowsFrom(s, from);
}

void Enter(EditorState& s) {
  const int from = s.row;
  if (!s.insert_mode) {
    s.cursor_on_link = false;
    if (s.row < s.line_count) {
      ChangeRow(s, s.row + 1);
      s.col = 1;
    } else if (s.row < kFrameRows) {
      StoreCursorLine(s);
      ++s.row;
      ++s.line_count;
      FrameLine(s, s.row).clear();
      s.cursor_line.clear();
      s.col = 1;
    } else {
      // Row 20 of a full frame: no row below.
      s.ui.Beep();
    }
  } else if (s.line_count < kFrameRows && s.row < kFrameRows) {
    // Row 20 is left out: a block marked below the text can leave the cursor there in a
    // shorter frame, and no row below it can take a new line.
    if (s.row < s.line_count && s.col < Length(s)) {
      // A link keeps its markers on one line.
      if (CutsLink(s.cursor_line, s.col)) {
        s.ui.Beep();
        Finish(s);
        return;
      }
      s.cursor_on_link = false;
      std::string rest = s.cursor_line.substr(static_cast<size_t>(s.col - 1));
      s.cursor_line.resize(static_cast<size_t>(s.col - 1));
      StoreCursorLine(s);
      InsertFrameLine(s, s.row + 1, std::move(rest));
    } else {
      // After the line's last character, and on the last line, the row stays whole.
      s.cursor_on_link = false;
      StoreCursorLine(s);
      InsertFrameLine(s, s.row + 1, std::string());
    }
    ++s.row;
    LoadCursorLine(s);
    s.col = 1;
  } else {
    // No room for another line.
    s.cursor_on_link = false;
    s.ui.Beep();
  }
  if (s.row == kFrameRows) s.line_count = kFrameRows;
  ShowRowsFrom(s, from);
  Finish(s);
}

void Tab(EditorState& s) {
  int target = 1;
  for (int c = s.col + 1; c <= kStoredLine; ++c) {
    if (s.tab_stops[static_cast<size_t>(c)]) {
      target = c;
      break;
    }
  }
  if (s.insert_mode) {
    if (target > s.col) {
      // Blanks inside a link would change its text, which its definition line must match.
      if (CutsLink(s.cursor_line, s.col)) {
        s.ui.Beep();
        Finish(s);
        return;
      }
      const int n = target - s.col;
      if (std::max(Length(s), s.col - 1) + n > kMaxTypedLine) {
        s.ui.Beep();
        Finish(s);
        return;
      }
      if (Length(s) < s.col - 1) s.cursor_line.resize(static_cast<size_t>(s.col - 1), kBlank);
      s.cursor_line.insert(static_cast<size_t>(s.col - 1), static_cast<size_t>(n), kBlank);
    }
    // The wrap to column 1 changes no text.
    s.col = target;
    s.cursor_on_link = false;
    WriteCursorLine(s);
  } else {
    s.col = target;
    // On a marker, or after one that only starts a link (240 ends one as well here).
    const uint8_t nearest = ScanCursorMarkers(s).nearest;
    s.cursor_on_link = IsLinkChar(CharAt(s, target)) || (nearest != 0 && !IsEndMarker(nearest));
    if (Length(s) < target - 1) {
      s.cursor_line.resize(static_cast<size_t>(target - 1), kBlank);
    }
    WriteCursorLine(s);
  }
  Finish(s);
}

void DeleteLeft(EditorState& s) {
  if (s.cursor_on_link) {
    s.ui.Beep();
  } else if (s.row == 1 && s.col == 1) {
    // Nothing to the left.
  } else if (IsEndMarker(CharAt(s, s.col - 1))) {
    s.ui.Beep();
  } else if (s.col == 1) {
    const std::string line = strings::TrimTrailingBlanks(s.cursor_line);
    const std::string above = FrameLine(s, s.row - 1);
    if (above.size() + line.size() <= static_cast<size_t>(kMaxTypedLine)) {
      s.line_count = std::max(s.line_count, s.row);
      RemoveFrameLine(s, s.row);
      --s.row;
      s.cursor_line = above + line;
      StoreCursorLine(s);
      s.col = static_cast<int>(above.size()) + 1;
      s.cursor_on_link = false;
      ShowRowsFrom(s, s.row);
    } else {
      // The joined line would pass the line limit.
      s.ui.Beep();
    }
  } else {
    // Past the line's end there is no character to remove: the cursor only moves.
    if (s.col - 1 <= Length(s)) s.cursor_line.erase(static_cast<size_t>(s.col - 2), 1);
    --s.col;
    WriteCursorLine(s, 1);
  }
  Finish(s);
}

void DeleteCharacter(EditorState& s) {
  // A frame reached by paging or by number shows its cursor at column 1 with the flag clear,
  // and there a start marker would go and leave its link's end marker behind.
  if (s.cursor_on_link || CursorOnLink(s)) {
    s.ui.Beep();
    Finish(s);
    return;
  }
  if (s.cursor_line.empty() && s.row < s.line_count) {
    RemoveFrameLine(s, s.row);
    LoadCursorLine(s);
    ShowRowsFrom(s, s.row);
  } else if (s.col <= Length(s)) {
    s.cursor_line.erase(static_cast<size_t>(s.col - 1), 1);
    WriteCursorLine(s, 1);
  } else if (s.row < s.line_count) {
    const std::string& next = FrameLine(s, s.row + 1);
    if (s.cursor_line.size() + next.size() <= static_cast<size_t>(kMaxTypedLine)) {
      s.cursor_line += next;
      RemoveFrameLine(s, s.row + 1);
      StoreCursorLine(s);
      ShowRowsFrom(s, s.row);
    } else {
      s.ui.Beep();
    }
  }
  Finish(s);
}

void DeleteCharacterAsked(EditorState& s) {
  s.ui.ShowMessage("Delete This Character (y/n) ?");
  const char answer = s.ui.ReadChoice();
  if (answer == 'Y' || answer == 'y') {
    bool remove = true;
    if (IsLinkChar(CharAt(s, s.col))) {
      s.ui.ShowMessage("WARNING: Character is a Link Character - Delete For Sure (y/n) ?", true);
      const char sure = s.ui.ReadChoice();
      remove = sure == 'Y' || sure == 'y';
      if (remove) s.cursor_on_link = false;
    }
    if (remove && s.col <= Length(s)) {
      s.cursor_line.erase(static_cast<size_t>(s.col - 1), 1);
      WriteCursorLine(s, 1);
    }
  }
  RestoreStatus(s);
  // The character now at the cursor may be the marker of a neighbouring link.
  Finish(s);
}

void DeleteLine(EditorState& s) {
  const bool has_link = std::any_of(s.cursor_line.begin(), s.cursor_line.end(),
                                    [](char c) { return IsStartMarker(static_cast<uint8_t>(c)); });
  if (has_link) {
    s.ui.Beep();
  } else if (s.row >= s.line_count) {
    s.cursor_line.clear();
    StoreCursorLine(s);
    s.cursor_on_link = false;
    ShowRow(s, s.row);
  } else {
    RemoveFrameLine(s, s.row);
    LoadCursorLine(s);
    s.cursor_on_link = false;
    ShowRowsFrom(s, s.row);
  }
  Finish(s);
}

void CursorUp(EditorState& s) {
  if (s.row > 1) {
    ChangeRow(s, s.row - 1);
    s.cursor_on_link = LinkOpensLeft(s);
  }
  Finish(s);
}

void CursorDown(EditorState& s) {
  if (s.row < kFrameRows && s.row < s.line_count) {
    ChangeRow(s, s.row + 1);
    s.cursor_on_link = LinkOpensLeft(s);
  }
  Finish(s);
}

void CursorLeft(EditorState& s) {
  if (s.col > 1) {
    if (IsStartMarker(CharAt(s, s.col))) s.cursor_on_link = false;
    --s.col;
    if (IsEndMarker(CharAt(s, s.col))) s.cursor_on_link = true;
  }
  Finish(s);
}

void CursorRight(EditorState& s) {
  if (s.col + 1 < kWrapColumn) {
    ++s.col;
    if (IsEndMarker(CharAt(s, s.col - 1))) s.cursor_on_link = false;
  }
  Finish(s);
}

void CursorHome(EditorState& s) {
  if (s.col == 1) {
    ChangeRow(s, 1);
  } else {
    s.col = 1;
  }
  s.cursor_on_link = IsEndMarker(CharAt(s, s.col));
  Finish(s);
}

void CursorEnd(EditorState& s) {
  s.col = ColumnAfter(Length(s));
  s.cursor_on_link = false;
  Finish(s);
}

void CtrlHome(EditorState& s) {
  if (s.col != 1) CursorHome(s);
  CursorHome(s);
}

void WordRight(EditorState& s) {
  const int length = Length(s);
  if (s.col > length) {
    if (s.row < s.line_count) {
      ChangeRow(s, s.row + 1);
      s.cursor_on_link = false;
      s.col = 1;
      while (s.col <= Length(s) && CharAt(s, s.col) == kBlank) ++s.col;
      if (s.col > Length(s)) s.col = 1;
    }
    Finish(s);
    return;
  }
  int c = s.col;
  if (CharAt(s, c) != kBlank) {
    while (c <= length && CharAt(s, c) != kBlank) ++c;
  }
  while (c <= length && CharAt(s, c) == kBlank) ++c;
  c = std::min(c, ColumnAfter(length));
  for (int i = s.col; i < c; ++i) {
    if (IsEndMarker(CharAt(s, i))) s.cursor_on_link = false;
  }
  s.col = c;
  Finish(s);
}

void WordLeft(EditorState& s) {
  if (IsStartMarker(CharAt(s, s.col))) s.cursor_on_link = false;
  if (s.col == 1) {
    if (s.row > 1) {
      ChangeRow(s, s.row - 1);
      s.col = ColumnAfter(Length(s));
      s.cursor_on_link = false;
    }
    Finish(s);
    return;
  }
  // Columns after the line's end count as blanks.
  const auto blank = [&s](int c) { return c > Length(s) || CharAt(s, c) == kBlank; };
  int c = s.col - 1;
  while (c >= 1 && blank(c)) --c;
  while (c >= 1 && !blank(c)) --c;
  const int target = c + 1;
  for (int i = target; i < s.col; ++i) {
    if (IsEndMarker(CharAt(s, i))) s.cursor_on_link = true;
  }
  s.col = target;
  Finish(s);
}

void LastLine(EditorState& s) {
  ChangeRow(s, s.line_count);
  s.col = 1;
  s.cursor_on_link = false;
  Finish(s);
}

void PutCursorAt(EditorState& s, int col, int row) {
  // Rows as Down reaches them, columns as End reaches them: no further than the frame's last
  // line and the column after the line's end.
  row = std::clamp(row, 1, std::max(s.line_count, s.row));
  if (row != s.row) ChangeRow(s, row);
  s.col = std::clamp(col, 1, ColumnAfter(Length(s)));
  if (CursorOnLink(s)) {
    // A link's markers and text go only with the link: the cursor stands next to it, on the
    // nearer side (after it when the link starts the line).
    const int wanted = s.col;
    int left = wanted - 1;
    for (s.col = left; left >= 1; s.col = --left) {
      if (!CursorOnLink(s)) break;
    }
    int right = wanted + 1;
    for (s.col = right; right <= kStoredLine; s.col = ++right) {
      if (!CursorOnLink(s)) break;
    }
    const bool left_free = left >= 1, right_free = right <= kStoredLine;
    if (left_free && (!right_free || wanted - left <= right - wanted)) {
      s.col = left;
    } else {
      s.col = right_free ? right : wanted;
    }
  }
  // A start marker left of the cursor that nothing closes (a text link not yet finished)
  // keeps the cursor on it, as Up and Down do.
  s.cursor_on_link = ScanCursorMarkers(s).open_before;
  Finish(s);
}

}  // namespace fv::editor

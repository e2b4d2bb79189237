// Typing and line editing on the current frame.
#include "editor/editor.h"

namespace fv::editor {

void SetTabStops(EditorState& s) {
  s.tab_stops.fill(false);
  s.tab_stops[1] = true;
  for (int c = kTabWidth; c <= kMaxTypedLine; c += kTabWidth) s.tab_stops[static_cast<size_t>(c)] = true;
}
void TypeCharacter(EditorState&, uint8_t) {}
void WrapWord(EditorState&, uint8_t) {}
void Enter(EditorState&) {}
void Tab(EditorState&) {}
void DeleteLeft(EditorState&) {}
void DeleteCharacter(EditorState&) {}
void DeleteCharacterAsked(EditorState&) {}
void DeleteLine(EditorState&) {}
void CursorUp(EditorState&) {}
void CursorDown(EditorState&) {}
void CursorLeft(EditorState&) {}
void CursorRight(EditorState&) {}
void CursorHome(EditorState&) {}
void CursorEnd(EditorState&) {}
void CtrlHome(EditorState&) {}
void WordLeft(EditorState&) {}
void WordRight(EditorState&) {}
void LastLine(EditorState&) {}
void WriteCursorLine(EditorState&, int) {}
uint8_t CharAt(const EditorState& s, int col) {
  if (col < 1 || col > static_cast<int>(s.cursor_line.size())) return 0;
  return static_cast<uint8_t>(s.cursor_line[static_cast<size_t>(col - 1)]);
}

}  // namespace fv::editor

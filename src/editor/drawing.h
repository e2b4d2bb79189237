// Repeat mode and the box drawing (drawing.cc).
#pragma once

namespace fv::editor {

struct EditorState;

struct DrawingState {
  // The box style ChooseBoxStyle chose for BoxMode: 1 single, 2 double, 0 none (given up).
  int box_style = 0;
};

void RepeatMode(EditorState& s);
void ChooseBoxStyle(EditorState& s);
void BoxMode(EditorState& s);
// Whether the cursor column of the cursor line holds a link character or lies inside a link,
// from its start marker to its end marker; for operations that move the cursor on their own.
bool CursorWithinLink(const EditorState& s);

}  // namespace fv::editor

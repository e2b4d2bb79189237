// The mouse in the editor (mouse.cc): a click in the frame puts the cursor there, a click on
// the menu bar opens its pull-down, the wheel turns frames and a drag marks a block of lines.
// Each runs what its keys would run, so the guards and the journal after every command hold.
#pragma once

#include "platform/keys.h"

namespace fv::editor {

struct EditorState;

// The body window's first row on the screen: frame row r is screen row r + 2.
inline constexpr int kBodyTopRow = 3;

// One mouse event read by the key loop.
void HandleMouse(EditorState& s, const platform::MouseEvent& m);

// text_edit.cc: the cursor on frame row `row`, column `col` as a click puts it: no lower than
// the last line, no further right than the column after the line's end, and never on a link's
// markers or text (next to the link instead).
void PutCursorAt(EditorState& s, int col, int row);

// blocks.cc: a drag that left frame row `from_row` for `to_row` with the left button held:
// the rows between them are marked while the drag goes on, and the release ends the marking
// as Ctrl-K K does after End (Esc gives it up).
void DragBlock(EditorState& s, int from_row, int to_row);

// menus.cc: the menu opened by a left press on the bar (`m`): the pull-down of the item under
// it, or the Quit question.
void EditorMenuFromClick(EditorState& s, const platform::MouseEvent& m);

}  // namespace fv::editor

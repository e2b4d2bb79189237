#include "editor/mouse.h"

#include <algorithm>
#include <utility>

#include "editor/commands.h"
#include "editor/editor.h"

namespace fv::editor {

namespace {

using platform::MouseAction;
using platform::MouseButton;

// The command of a key typed on its own, run as its key runs it.
void RunKeyCommand(EditorState& s, uint8_t scan) {
  if (const Command* command = CommandForKey(0, 0, scan)) RunFromKey(s, *command);
}

}  // namespace

void HandleMouse(EditorState& s, const platform::MouseEvent& m) {
  const int row = static_cast<int>(m.row) - kBodyTopRow + 1;
  const bool in_frame = row >= 1 && row <= kFrameRows;
  if (m.button == MouseButton::kWheelDown || m.button == MouseButton::kWheelUp) {
    s.block.drag_from_row = 0;
    RunKeyCommand(
        s, m.button == MouseButton::kWheelDown ? platform::scan::kPgDn : platform::scan::kPgUp);
  } else if (m.button == MouseButton::kLeft && m.action == MouseAction::kPress) {
    s.block.drag_from_row = 0;
    if (m.row == 1) {
      EditorMenuFromClick(s, m);
    } else if (in_frame) {
      PutCursorAt(s, m.col, row);
      s.block.drag_from_row = row;
    }
  } else if (m.button == MouseButton::kLeft && m.action == MouseAction::kDrag) {
    // A drag off the frame marks to its nearest row; within the press's row it marks nothing.
    const int to = std::clamp(row, 1, kFrameRows);
    if (s.block.drag_from_row != 0 && to != s.block.drag_from_row) {
      const int from = std::exchange(s.block.drag_from_row, 0);
      // A drag is Ctrl-K B's marking: what would refuse the key refuses the drag.
      const Command* mark = CommandForKey(platform::ch::kCtrlK, 'B', 0);
      if (mark == nullptr || mark->guard == nullptr || mark->guard(s)) DragBlock(s, from, to);
    }
  } else if (m.action == MouseAction::kRelease) {
    s.block.drag_from_row = 0;
  }
  if (!s.quit) PlaceCursor(s);
}

}  // namespace fv::editor

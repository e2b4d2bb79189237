// The repeat-character and box-drawing modes. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void RepeatMode(EditorState&) {}
void ChooseBoxStyle(EditorState&) {}
void BoxMode(EditorState&) {}

}  // namespace fv::editor

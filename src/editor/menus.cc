// The menu bar and its pull-downs.
#include "editor/editor.h"

namespace fv::editor {

void EditorMenu(EditorState&) {}

}  // namespace fv::editor

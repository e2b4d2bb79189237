// The document information form inside the editor. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void DocumentInfoForm(EditorState&) {}

}  // namespace fv::editor

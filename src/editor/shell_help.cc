// The shell and the editor's help, run as child processes. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void DosShell(EditorState&) {}
void EditorHelp(EditorState&) {}

}  // namespace fv::editor

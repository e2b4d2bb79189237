// The Ctrl-Q commands and the text search. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void CtrlQCommand(EditorState&) {}
void FindText(EditorState&) {}

}  // namespace fv::editor

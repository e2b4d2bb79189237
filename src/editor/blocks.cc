// Blocks of lines: marking, copying, moving with their links. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void BlockCommand(EditorState&) {}
void MarkBlockLines(EditorState&) {}
void PasteCopiedBlock(EditorState&) {}
void InsertMovedBlock(EditorState&) {}

}  // namespace fv::editor

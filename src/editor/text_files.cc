// Reading a text file into the frame and writing a block to one. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void ImportTextFile(EditorState&) {}
void WriteBlockFile(EditorState&) {}

}  // namespace fv::editor

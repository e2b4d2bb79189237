// The frame's link listing and links to other documents. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void ShowFrameLinks(EditorState&) {}
void LinkToDocument(EditorState&) {}

}  // namespace fv::editor

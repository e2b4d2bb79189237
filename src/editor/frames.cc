// Going to a frame by number, and marking and deleting frames. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void GotoFrameNumber(EditorState&) {}
void MarkFrameForDeletion(EditorState&) {}
void DeleteMarkedFrames(EditorState&) {}

}  // namespace fv::editor

#include "editor/editor.h"
namespace fv::editor {
int RunNew(platform::Platform&, const platform::Args&) { return 0; }
int RunEdit(platform::Platform&, const platform::Args&) { return 0; }
void StartEditorProgram(EditorState&) {}
}  // namespace fv::editor

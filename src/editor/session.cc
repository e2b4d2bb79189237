#include "editor/editor.h"
namespace fv::editor {
void EditorSession(EditorState&) {}
void ResetSessionState(EditorState&) {}
void KeyLoop(EditorState&) {}
void HandleCharacter(EditorState&, uint8_t) {}
void HandleExtended(EditorState&, uint8_t) {}
void ShowStatus(EditorState&, int) {}
void StoreCursorLine(EditorState&) {}
void LoadCursorLine(EditorState&) {}
void SaveFrame(EditorState&) {}
void RedrawFrame(EditorState&) {}
void ClearAndRedraw(EditorState&) {}
void PlaceCursor(EditorState&) {}
void RestoreStatus(EditorState&) {}
void PreviousFrame(EditorState&) {}
void NextFrame(EditorState&) {}
void FirstFrame(EditorState&) {}
void LastFrame(EditorState&) {}
void NewFrame(EditorState&) {}
void QuitEditing(EditorState&) {}
void EndSession(EditorState&) {}
void ReadFrame(EditorState&, int32_t) {}
int32_t LinkOffset(EditorState&, int32_t) { return 0; }
}  // namespace fv::editor

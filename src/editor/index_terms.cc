// Index terms: adding, searching, the list view and the merge at the session end. Not built yet.
#include "editor/editor.h"

namespace fv::editor {

void AddIndexTerm(EditorState&) {}
void FindInIndex(EditorState&) {}
void ShowIndexList(EditorState&) {}
void WriteSessionIndex(EditorState&) {}

}  // namespace fv::editor

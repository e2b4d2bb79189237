// The text search of the document (text_search.cc).
#pragma once

#include <cstdint>
#include <string>

namespace fv::editor {

struct EditorState;

struct TextSearchState {
  // The text search: its text in upper case (LastTextSearch) and the frame of its last find,
  // 0 when the next search starts at frame 1 (TextSearchFrame).
  std::string last_text_search;
  int32_t text_search_frame = 0;
  // The text of the last search of all documents, as typed: offered again the next time.
  std::string all_documents_text;
};

void CtrlQCommand(EditorState& s);
void FindText(EditorState& s);
// Clears the text search state; the session start calls it.
void ResetSearchState(EditorState& s);
// document_search.cc: the frame map (Alt-F3) and the search of all documents (Alt-F9); each
// goes to the frame chosen as Ctrl-F3 does, the frame saved first.
void FrameMap(EditorState& s);
void SearchAllDocuments(EditorState& s);

}  // namespace fv::editor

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
};

void CtrlQCommand(EditorState& s);
void FindText(EditorState& s);
// Clears the text search state; the session start calls it.
void ResetSearchState(EditorState& s);

}  // namespace fv::editor

// Text and program links, link deletion and the rewrite of the link files.
#include "editor/editor.h"

namespace fv::editor {

void TakeFrameLinks(EditorState&, int32_t) {}
void MakeTextLink(EditorState&) {}
void CompleteTextLink(EditorState&) {}
void MakeProgramLink(EditorState&) {}
void DeleteLink(EditorState&) {}
void EndLinkSession(EditorState&) {}
void AddSessionLink(EditorState& s, std::string line) {
  s.session_links[static_cast<size_t>(++s.session_link_count)] = std::move(line);
}
bool RoomForNewLink(EditorState& s) { return s.session_link_count < kNewLinkLimit; }

}  // namespace fv::editor

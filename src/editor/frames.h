// Frames by number: going to one, marking and unmarking, deleting the marked ones, inserting
// and moving one; the last three renumber the frames with everything that names them
// (frames.cc).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fv::editor {

struct EditorState;

struct FrameMarks {
  // The first line each frame marked in this session had before its mark, so that taking
  // the mark back restores it.
  std::map<int32_t, std::string> replaced_lines;
};

// A new empty frame after the current one, which the frames after it make room for.
void InsertFrameAfter(EditorState& s);
// The current frame before another one (past the last frame: to the end).
void MoveFrameBefore(EditorState& s);

}  // namespace fv::editor

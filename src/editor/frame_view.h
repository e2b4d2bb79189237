// The frame view the tools work through (frame_view.cc): the frame buffer and the cursor
// line, the frame's reads and writes, the redraws, the cursor and the status line.
#pragma once

#include <cstdint>
#include <string>

#include "docstore/records.h"

namespace fv::editor {

struct EditorState;

// What ShowStatus writes on the status line: the edit mode with its indicators, one indicator
// switched on or off (each On code is its Off code - 5), the pending link, or the link made.
enum class Status {
  kEditMode = 0,
  kInsertOn = 5,
  kRepeatOn = 6,
  kDrawBoxOn = 7,
  kMarkBlockOn = 8,
  kLastFrameOn = 9,
  kInsertOff = 10,
  kRepeatOff = 11,
  kDrawBoxOff = 12,
  kMarkBlockOff = 13,
  kLastFrameOff = 14,
  kPendingLink = 15,
  kLinkEstablished = 20,
};

void ShowStatus(EditorState& s, Status code);
// How many columns the bottom row gives the mode's hint.
constexpr int kHintWidth = 49;
// A note in the place of the bottom row's hint, until the status line is shown again.
void ShowBottomNote(EditorState& s, const std::string& note);
void StoreCursorLine(EditorState& s);
void LoadCursorLine(EditorState& s);
void SaveFrame(EditorState& s);
// Writes lines 1..line count into the body window from the top (callers clear it first).
void RedrawFrame(EditorState& s);
// Body window cleared and the frame redrawn.
void ClearAndRedraw(EditorState& s);
// Selects the body window and puts the cursor at the cursor column and row.
void PlaceCursor(EditorState& s);
// Status row 1 cleared, the edit mode shown, cursor back: the ending of most commands.
void RestoreStatus(EditorState& s);
// Writes frame n as the frame file receives it (the ring closed) and flushes it.
void WriteFrameInRing(EditorState& s, int32_t n, const docstore::FrameRecord& f);
// Reads frame n into the frame buffer (line count from the record, kept within 1..20).
void ReadFrame(EditorState& s, int32_t n);
// Whether the frame file holds frame n (from `lowest` on); otherwise the author is told
// "Frame N Does Not Exist - Press A Key" and the status row is cleared after the key. A
// damaged ring, start frame or index line would otherwise end the program.
bool FrameInFile(EditorState& s, int32_t n, int32_t lowest = 1);
// The location record of frame n as the session sees it (0 for a taken frame).
int32_t LinkOffset(EditorState& s, int32_t n);

}  // namespace fv::editor

// Blocks of lines: marking, copying, moving with their links, writing and reading (blocks.cc,
// text_files.cc).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "docstore/records.h"

namespace fv::editor {

struct EditorState;

enum class BlockAction { kNone, kCopy, kMove, kWrite };

struct BlockState {
  BlockAction pending_block_action = BlockAction::kNone;
  int block_line_count = 0;
  // The block of lines (BlockBuffer): slots 1..block_line_count hold its lines, first line in
  // slot 1; slot 0 is unused.
  std::array<std::string, docstore::kFrameLines + 1> block_buffer{};
  int block_start_row = 1;           // BlockStartRow: the row on which the marking began
  int32_t block_from_frame = 0;      // BlockFromFrame: the frame a moved block was cut from
  bool block_carries_links = false;  // BlockCarriesLinks: the cut block held link markers
  // MovedLinkLines: the definition lines a cut block took along (also added to DeletedLinks).
  std::vector<std::string> moved_link_lines;
  // The frame row of the left press a drag would start a marking from (0: no press held).
  int drag_from_row = 0;
};

void BlockCommand(EditorState& s);
void MarkBlockLines(EditorState& s);
void PasteCopiedBlock(EditorState& s);
void InsertMovedBlock(EditorState& s);

}  // namespace fv::editor

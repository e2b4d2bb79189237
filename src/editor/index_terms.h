// Index terms: adding them in the session, the index search and the index list
// (index_terms.cc).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos_file.h"

namespace fv::editor {

struct EditorState;

constexpr int kIndexEntrySlots = 100;

struct IndexSession {
  bool index_changed = false;  // IndexChanged
  // Index terms added in this session (NewIndexEntries): slots 1..next_index_slot - 1 hold
  // index lines in the order they were added; slot 0 is unused.
  std::array<std::string, kIndexEntrySlots + 1> new_index_entries{};
  int next_index_slot = 1;        // 1..101
  std::string last_index_search;  // LastIndexSearch, in upper case once searched
  // The index search's hold on the index file: open from the first search on, positioned
  // after the line found last; closed when the list was shown and at the session end.
  platform::DosFile index_search_file;
};

void AddIndexTerm(EditorState& s);
void FindInIndex(EditorState& s);
void ShowIndexList(EditorState& s);
// Empties the session's index terms and lets go of the index file; the session start calls it.
void ResetIndexState(EditorState& s);

}  // namespace fv::editor

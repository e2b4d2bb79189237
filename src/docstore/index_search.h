// The index search shared by the reader and the editor: lines read from where the index
// file stands until one holds the search text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace fv::docstore {

// Index lines are read up to this length; the rest of a longer line is skipped.
constexpr size_t kIndexLineMax = 255;

// Reads lines from the file's position on until one matches `search` by the match rule
// (IndexLineMatches); that line is left in *line and the file stands after it. False when
// the file ends first (the file then stands at its end).
bool FindIndexLine(platform::DosFile& file, std::string_view search, std::string* line);

}  // namespace fv::docstore

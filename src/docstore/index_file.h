// Index files: sorted "TERM:frame" lines, and the merge that rewrites them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace fv::docstore {

// The frame number after the first ":" (0 when it is not a number); *has_colon tells
// whether the line names a frame at all.
int32_t IndexLineFrame(std::string_view line, bool* has_colon = nullptr);
// `search` upper-cased (a to z only) occurs anywhere in the line as stored.
bool IndexLineMatches(std::string_view line, std::string_view search);

// Sorts the new entries and creates or merges the index file through "doc.idx" in the
// index file's folder; the old file is replaced only once the merged one is complete.
// Returns 0 or the DOS code of the failure (the old index is then left as it was).
[[nodiscard]] int WriteIndexFile(const platform::DosFileSystem& fs, std::string_view index_path,
                                 std::vector<std::string> entries);

}  // namespace fv::docstore

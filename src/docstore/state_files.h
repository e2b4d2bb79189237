// The reader's state files "history.N" and "links.N", which park a history while a
// document link is followed.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_fs.h"

namespace fv::docstore {

// `text` and `links` hold the entries 1 .. count-1 at indexes 1 .. count-1 (index 0 unused);
// count is the next free entry, so count lines are written to each file, the last empty.
void SaveHistory(const platform::DosFileSystem& fs, int level,
                 const std::vector<std::string>& text, const std::vector<std::string>& links,
                 int count);
// Reads the pair of `level` into indexes 1 .. (at most max_entries) and deletes both files
// (links first). Returns the new count (lines read), or 1 when there is no history file.
int RestoreHistory(const platform::DosFileSystem& fs, int level, std::vector<std::string>& text,
                   std::vector<std::string>& links, int max_entries);

}  // namespace fv::docstore

// The removal of marked frames from a document: the remaining frames are numbered 1, 2, 3, ...
// again in a new frame file and location file, and the files as they were before are kept as
// "OLDHDOC" and "OLDLOC" in the document's directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "docstore/records.h"
#include "platform/dos_fs.h"

namespace fv::docstore {

// A frame whose line 1 begins with this character is dropped.
constexpr uint8_t kDeletionMark = 20;
bool IsMarkedForDeletion(const FrameRecord& frame);

// The copies of the frame file and the location file before the last deletion.
std::string OldFrameFilePath(const CatalogueEntry& e);     // directory + "OLDHDOC"
std::string OldLocationFilePath(const CatalogueEntry& e);  // directory + "OLDLOC"

struct FrameDeletionHooks {
  // After each old frame is read: its number and the number it now has (0 when dropped).
  std::function<void(int32_t old_frame, int32_t new_frame)> progress;
  // After each operation on the disk, named; tests end the program there.
  std::function<void(std::string_view operation)> after_operation;
};

// Rewrites the document named by `e` without its marked frames. The header frame is copied
// unchanged; frame n of the result has previous frame n - 1 (1 for frame 1) and next frame
// n + 1, and every location record is 0 (a document whose frames may be deleted has no
// links). Returns the number of frames left. When every frame is marked nothing is changed
// and 0 is returned.
//
// The new files are written completely under temporary names and then take the document's
// names in one step each, the frame file first; so a failure or a kill at any moment leaves
// the old frames or the new ones under the document's names, each with a location file that
// covers every frame. Throws IoError when a file cannot be read, written or renamed.
int32_t DeleteMarkedFrameRecords(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                                 const FrameDeletionHooks& hooks = {});

}  // namespace fv::docstore

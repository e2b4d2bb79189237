// The removal of marked frames from a document: the remaining frames are numbered 1, 2, 3, ...
// again, with the links and index terms that name them (frame_renumbering.h), and the frame
// and location files as they were before are kept as "OLDHDOC" and "OLDLOC" in the
// document's directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/records.h"
#include "platform/dos_fs.h"

namespace fv::docstore {

// A frame whose line 1 begins with this character is dropped.
constexpr uint8_t kDeletionMark = 20;
bool IsMarkedForDeletion(const FrameRecord& frame);

struct FrameDeletionHooks {
  // After each old frame is read: its number and the number it now has (0 when dropped).
  std::function<void(int32_t old_frame, int32_t new_frame)> progress;
  // After each operation on the disk, named; tests end the program there.
  std::function<void(std::string_view operation)> after_operation;
};

// Which frames of the document are marked (index = frame number; frame 0 never is).
std::vector<bool> MarkedFrames(const platform::DosFileSystem& fs, const CatalogueEntry& e);

// Rewrites the document named by `e` without its marked frames, by RenumberFrames: the header
// frame is copied unchanged, the ring closed over the frames left, and the links and index
// lines renumbered with them. Returns the number of frames left. When every frame is marked
// nothing is changed and 0 is returned. A kill or a failure at any moment leaves the old
// document or the new one (the next program start completes it). Throws IoError.
int32_t DeleteMarkedFrameRecords(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                                 const FrameDeletionHooks& hooks = {});

}  // namespace fv::docstore

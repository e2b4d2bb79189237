/*
 * Finds the frames whose first line starts with the deletion mark and has the document rewritten
 * without them. One scan of the frame file gives a flag per frame number, and the flags become the
 * order of frames to keep. RenumberFrames does all the writing from that order.
 */
#include "docstore/frame_deletion.h"

#include <algorithm>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/frame_renumbering.h"
#include "platform/dos_error.h"

namespace fv::docstore {

bool IsMarkedForDeletion(const FrameRecord& frame) {
  return !frame.lines[0].empty() && static_cast<uint8_t>(frame.lines[0][0]) == kDeletionMark;
}

std::vector<bool> MarkedFrames(const platform::DosFileSystem& fs, const CatalogueEntry& e) {
  FrameFile frames;
  const std::string path = FrameFilePath(e);
  if (const int code = frames.Open(fs, path, false); code != platform::dos::kOk) {
    throw platform::IoError(code, path);
  }
  const int32_t last = frames.LastFrame();
  // Slot 0 stands for the header frame and stays false; a file without frames still gives this one
  // slot.
  std::vector<bool> marked(static_cast<size_t>(std::max(last, 0)) + 1, false);
  // Many records at a time: a long document is read in a few calls.
  constexpr int32_t kChunk = 256;
  std::vector<uint8_t> chunk(static_cast<size_t>(kChunk) * kFrameRecordSize);
  for (int32_t first = 1; first <= last; first += kChunk) {
    // The last chunk is cut short, as ReadRecords throws past the end: 600 frames are read as 256,
    // 256 and 88.
    const int32_t count = std::min(kChunk, last - first + 1);
    frames.ReadRecords(first, count, chunk.data());
    for (int32_t i = 0; i < count; ++i) {
      // Line 1 is the counted string at the start of the record.
      const uint8_t* r = chunk.data() + static_cast<size_t>(i) * kFrameRecordSize;
      // With length 0 the next byte is not text, so it must not count as a mark.
      marked[static_cast<size_t>(first + i)] = r[0] > 0 && r[1] == kDeletionMark;
    }
  }
  return marked;
}

int32_t DeleteMarkedFrameRecords(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                                 const FrameDeletionHooks& hooks) {
  const std::vector<bool> marked = MarkedFrames(fs, e);
  const int32_t last = static_cast<int32_t>(marked.size()) - 1;
  const std::vector<int32_t> order = OrderWithout(last, marked);
  // RenumberFrames throws on an empty order.
  if (order.empty()) return 0;  // a document keeps at least one frame
  RenumberHooks renumber_hooks;
  renumber_hooks.progress = hooks.progress;
  renumber_hooks.after_operation = hooks.after_operation;
  // Entry record 0 leaves the catalogue's start frame unchanged.
  return RenumberFrames(fs, e, 0, order, renumber_hooks).last_frame;
}

}  // namespace fv::docstore

// A document's frame file as the frame map reads it (toolkit/frame_map.h), for the programs
// that show the map.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "docstore/frame_file.h"
#include "docstore/records.h"
#include "platform/dos_error.h"
#include "toolkit/frame_map.h"

namespace fv::docstore {

class FrameFileTexts final : public toolkit::FrameTexts {
 public:
  explicit FrameFileTexts(FrameFile& frames)
      : frames_(frames), last_(frames.is_open() ? frames.LastFrame() : 0) {}
  int32_t LastFrame() override { return last_; }
  // Read from the record as stored: only the line found becomes a string, as the map reads a
  // frame for every row.
  bool FirstLine(int32_t n, std::string* line) override {
    if (n < 1 || n > last_) return false;
    try {
      frames_.ReadRecords(n, 1, record_.data());
    } catch (const platform::IoError&) {
      return false;  // a frame cut short ends the map there
    }
    const int16_t stored =
        static_cast<int16_t>(record_[static_cast<size_t>(kFrameLineCountAt)] |
                             (record_[static_cast<size_t>(kFrameLineCountAt) + 1] << 8));
    const int count = std::clamp<int>(stored, 0, kFrameLines);
    line->clear();
    for (int k = 0; k < count; ++k) {
      const uint8_t* p = record_.data() + k * kFrameLineStride;
      const char* text = reinterpret_cast<const char*>(p + 1);
      const int length = std::min<int>(p[0], kLineWidth);
      int first = 0;
      while (first < length && text[first] == ' ') ++first;
      if (first < length) {
        line->assign(text + first, static_cast<size_t>(length - first));
        break;
      }
    }
    return true;
  }

 private:
  FrameFile& frames_;
  int32_t last_;
  std::array<uint8_t, kFrameRecordSize> record_{};
};

}  // namespace fv::docstore

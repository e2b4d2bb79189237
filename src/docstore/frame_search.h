// The text search over a document's frames, shared by the reader and the editor: frame after
// frame in record order, lines 1 to each frame's line count, case ignored for a to z.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "docstore/frame_file.h"

namespace fv::docstore {

struct FrameSearchResult {
  enum class Outcome { kFound, kNotFound, kStopped };
  Outcome outcome = Outcome::kNotFound;
  // Found: the frame, the line (1..20) and the column (1..80) of the text's first
  // occurrence. Stopped: the frame being searched when the search stopped. Not found: 0.
  int32_t frame = 0;
  int row = 0;
  int col = 0;
};

// Looks for `upper_text` (already in upper case, as UpperCase makes it) in frames after + 1,
// after + 2, ... up to the last record of the frame file; the header frame is never searched.
// A line matches when its upper-case form holds the text. After every line examined without
// a find `stop` is asked, and the search ends as stopped when it answers true.
FrameSearchResult SearchFrameText(FrameFile& frames, int32_t after, std::string_view upper_text,
                                  const std::function<bool()>& stop);

}  // namespace fv::docstore

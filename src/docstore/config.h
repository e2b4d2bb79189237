// The colour configuration "FV.CFG": text colour byte, background byte.
#pragma once

#include <cstdint>

#include "platform/dos_fs.h"

namespace fv::docstore {

struct Colors {
  uint8_t text = 7;
  uint8_t background = 0;
};

// Missing, unreadable or short files give the defaults 7 on 0, silently.
Colors ReadConfig(const platform::DosFileSystem& fs);
// Returns the DOS code of creating the file; a write error after that throws IoError.
[[nodiscard]] int WriteConfig(const platform::DosFileSystem& fs, Colors colors);

}  // namespace fv::docstore

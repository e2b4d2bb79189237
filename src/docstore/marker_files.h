// What the markers beside the catalogue share (the converter's FVCONV.<record>, the renaming's
// FVREN.<record>): finding them by their record numbers and reading one, bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace fv::docstore {

// The records of the markers named `prefix` + a decimal record number beside the catalogue.
std::vector<int32_t> MarkedRecords(const platform::DosFileSystem& fs, std::string_view prefix);
// The first `max` bytes of the marker `name`; nothing when it cannot be read.
std::optional<std::string> ReadMarkerBytes(const platform::DosFileSystem& fs,
                                           const std::string& name, size_t max);

}  // namespace fv::docstore

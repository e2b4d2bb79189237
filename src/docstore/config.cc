#include "docstore/config.h"

#include "platform/dos_file.h"

namespace fv::docstore {

namespace {
constexpr char kConfigName[] = "FV.CFG";
}

Colors ReadConfig(const platform::DosFileSystem& fs) {
  Colors colors;
  platform::DosFile f;
  if (f.Open(fs, kConfigName, platform::OpenMode::kRead, 1) != 0) return colors;
  uint8_t bytes[2] = {0, 0};
  try {
    // A file of fewer than two bytes keeps both defaults rather than half a setting.
    if (f.ReadBytes(bytes, 2) == 2) {
      colors.text = bytes[0];
      colors.background = bytes[1];
    }
  } catch (const platform::IoError&) {
    // Unreadable counts as absent: the defaults stay.
  }
  return colors;
}

int WriteConfig(const platform::DosFileSystem& fs, Colors colors) {
  platform::DosFile f;
  const int rc = f.Create(fs, kConfigName, 1);
  if (rc != 0) return rc;
  const uint8_t bytes[2] = {colors.text, colors.background};
  f.WriteBytes(bytes, 2);
  f.Flush();
  f.Close();
  return 0;
}

}  // namespace fv::docstore

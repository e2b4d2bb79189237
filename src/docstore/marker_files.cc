/*
 * Lists the numbered markers in the catalogue's host folder and reads a bounded part of one. The
 * recovery of renames and registrations takes the numbers first, then locks and decodes each
 * marker itself; nothing is locked here.
 */
#include "docstore/marker_files.h"

#include <dirent.h>

#include "docstore/catalogue.h"
#include "platform/dos_file.h"

namespace fv::docstore {

std::vector<int32_t> MarkedRecords(const platform::DosFileSystem& fs, std::string_view prefix) {
  std::vector<int32_t> records;
  std::string host;
  if (fs.ToHost(kCatalogueName, &host) != 0) return records;
  const size_t slash = host.rfind('/');
  // The slash is kept, so a catalogue directly under the root gives "/" and not an empty path.
  const std::string folder = slash == std::string::npos ? "." : host.substr(0, slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return records;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    // Nine digits reach at most 999999999, which fits int32_t; ten could exceed 2147483647.
    if (digits.empty() || digits.size() > 9) continue;
    int32_t record = 0;
    bool number = true;
    for (const char c : digits) {
      if (c < '0' || c > '9') number = false;
      record = record * 10 + (c - '0');
    }
    if (number && record >= 1) records.push_back(record);
  }
  closedir(dir);
  return records;
}

std::optional<std::string> ReadMarkerBytes(const platform::DosFileSystem& fs,
                                           const std::string& name, size_t max) {
  platform::DosFile file;
  if (file.Open(fs, name, platform::OpenMode::kRead) != 0) return std::nullopt;
  std::string bytes(max, '\0');
  try {
    // A shorter marker gives a shorter string, which lets the decoders reject it by size.
    bytes.resize(file.ReadBytes(bytes.data(), bytes.size()));
    file.Close();
  } catch (const platform::IoError&) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace fv::docstore

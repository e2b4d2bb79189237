#include "docstore/registration.h"

#include <cctype>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/marker_files.h"
#include "docstore/renaming.h"
#include "platform/dos_file.h"

namespace fv::docstore {

namespace {

constexpr char kMarkerPrefix[] = "FVCONV.";
constexpr size_t kMarkerMax = kCatalogueRecordSize + 64;

// The only names a marker may have the next program remove besides the entry's own: the
// converter's "FV" + six hex digits + ".TMP", never a path.
bool IsPassingName(std::string_view name) {
  if (name.size() != 12 || !name.starts_with("FV") || !name.ends_with(".TMP")) return false;
  for (size_t i = 2; i < 8; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

bool ReadMarker(const platform::DosFileSystem& fs, const std::string& name,
                MarkerContent* content) {
  const std::optional<std::string> bytes = ReadMarkerBytes(fs, name, kMarkerMax);
  return bytes && DecodeMarker(*bytes, content);
}

// One marker whose maker is gone; under the catalogue lock.
bool TakeBack(const platform::DosFileSystem& fs, int32_t record) {
  const std::string name = RegistrationMarkerName(record);
  platform::FileLock hold;
  if (hold.Lock(fs, name, 0, 1, /*create=*/false, /*wait=*/false) != platform::LockResult::kLocked)
    return false;  // its maker still works, or the marker cannot be changed here
  MarkerContent content;
  bool taken = false;
  if (ReadMarker(fs, name, &content)) {
    try {
      taken = WithdrawEntry(fs, record, content.entry, /*locked=*/true);
    } catch (const platform::IoError&) {
      return false;  // the marker stays for a program that can write the catalogue
    }
    if (taken) {
      for (const std::string& path : {FrameFilePath(content.entry), LinkFilePath(content.entry),
                                      LocationFilePath(content.entry)}) {
        platform::EraseFile(fs, path);
      }
    }
    if (!content.passing_file.empty()) {
      platform::EraseFile(fs, content.entry.directory + content.passing_file);
    }
  }
  platform::EraseFile(fs, name);
  return taken;
}

}  // namespace

std::string RegistrationMarkerName(int32_t record) {
  return kMarkerPrefix + std::to_string(record);
}

std::string EncodeMarker(const MarkerContent& content) {
  const auto record = EncodeEntry(content.entry);
  std::string bytes(record.begin(), record.end());
  if (!content.passing_file.empty()) bytes += content.passing_file + "\r\n";
  return bytes;
}

bool DecodeMarker(std::string_view bytes, MarkerContent* content) {
  if (bytes.size() < kCatalogueRecordSize) return false;
  content->entry = DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()));
  std::string_view rest = bytes.substr(kCatalogueRecordSize);
  content->passing_file.clear();
  if (rest.empty()) return true;
  if (!rest.ends_with("\r\n")) return false;
  rest.remove_suffix(2);
  if (!IsPassingName(rest)) return false;
  content->passing_file = std::string(rest);
  return true;
}

void RegistrationMarker::Make(const platform::DosFileSystem& fs, int32_t record,
                              const MarkerContent& content) {
  name_ = RegistrationMarkerName(record);
  platform::DosFile file;
  if (file.Create(fs, name_) != 0) return;
  try {
    const std::string bytes = EncodeMarker(content);
    file.WriteBytes(bytes.data(), bytes.size());
    file.Close();
  } catch (const platform::IoError&) {
    platform::EraseFile(fs, name_);
    return;
  }
  // Under the catalogue lock nobody looks at markers before this lock is held; a marker
  // without its lock would read as abandoned, so it goes when the lock cannot be had.
  if (lock_.Lock(fs, name_, 0, 1, /*create=*/false, /*wait=*/false) !=
      platform::LockResult::kLocked) {
    platform::EraseFile(fs, name_);
  }
}

void RegistrationMarker::Drop(const platform::DosFileSystem& fs) {
  if (!lock_.held()) return;
  platform::EraseFile(fs, name_);
  lock_.Release();
}

int WithdrawAbandonedDocuments(const platform::DosFileSystem& fs, bool locked) {
  // A rename cut short is finished first, so that every entry names its files again.
  FinishAbandonedRenames(fs, locked);
  const std::vector<int32_t> records = MarkedRecords(fs, kMarkerPrefix);
  if (records.empty()) return 0;
  platform::FileLock lock;
  if (!locked) lock = LockCatalogue(fs);
  int taken = 0;
  for (const int32_t record : records) taken += TakeBack(fs, record) ? 1 : 0;
  return taken;
}

}  // namespace fv::docstore

/*
 * Keeps the list of documents as fixed-size records in one file, where record 0 is a header and
 * documents start at 1. Entries pass through EncodeEntry and DecodeEntry on their way to and from
 * disk, and a deleted one keeps its record until FindFree hands it out again. The same file
 * carries the locks between programs: a caller adding a document takes LockCatalogue first, then
 * calls RecordForNewDocument, writes the entry and flushes, since the search itself takes no lock.
 */
#include "docstore/catalogue.h"

#include <array>
#include <climits>
#include <cstdlib>

#include "strings/strings.h"

namespace fv::docstore {

using platform::dos::kAccessDenied;
using platform::dos::kFileNotFound;
using platform::dos::kWriteProtected;

const char kCatalogueName[] = "docfiles.fv";
const char kDeleted[] = "DELETED";

CatalogueEntry CatalogueHeader() {
  CatalogueEntry h;
  h.description = "Document Files for" + std::string(200, ' ');
  h.directory = (std::string("Folivane ") + kBanner + std::string(200, ' ')).substr(0, 128);
  h.frame_file = std::string(12, ' ');
  h.start_frame = 0;
  return h;
}

// The whole description must match, so "DELETED files" is a live document; with upper_case,
// "Deleted" counts as deleted too.
bool IsDeleted(const CatalogueEntry& entry, bool upper_case) {
  if (upper_case) return strings::UpperCase(entry.description) == kDeleted;
  return entry.description == kDeleted;
}

// These paths are plain joins, so a directory that isn't empty must already end in its backslash.
std::string FrameFilePath(const CatalogueEntry& e) { return e.directory + e.frame_file; }
std::string LinkFilePath(const CatalogueEntry& e) { return e.directory + e.base_name + ".LNK"; }
std::string LocationFilePath(const CatalogueEntry& e) { return e.directory + e.base_name + ".LOC"; }
std::string IndexFilePath(const CatalogueEntry& e) { return e.directory + e.base_name + ".NDX"; }
std::string JournalFilePath(const CatalogueEntry& e) { return e.directory + e.base_name + ".JNL"; }

int Catalogue::Open(const platform::DosFileSystem& fs) {
  file_.Close();
  int rc = file_.Open(fs, kCatalogueName, platform::OpenMode::kReadWrite, kCatalogueRecordSize);
  // A catalogue on a read-only medium can still be listed and read.
  if (rc == kAccessDenied || rc == kWriteProtected) rc = OpenReadOnly(fs);
  return rc;
}

int Catalogue::OpenReadOnly(const platform::DosFileSystem& fs, std::string_view path) {
  file_.Close();
  return file_.Open(fs, path, platform::OpenMode::kRead, kCatalogueRecordSize);
}

int Catalogue::Create(const platform::DosFileSystem& fs) {
  file_.Close();
  const int rc = file_.Create(fs, kCatalogueName, kCatalogueRecordSize);
  if (rc != 0) return rc;
  try {
    Write(0, CatalogueHeader());
    file_.Flush();
  } catch (const platform::IoError& err) {
    // Closing may fail as well; that error is swallowed so that the first one's code is returned
    // and the erase still runs.
    try {
      file_.Close();
    } catch (const platform::IoError&) {
    }
    // A file without its header would pass for a damaged one; none is left.
    platform::EraseFile(fs, kCatalogueName);
    return err.code();
  }
  return 0;
}

// The header is counted: a count of 5 means documents 1 to 4.
int32_t Catalogue::Count() { return static_cast<int32_t>(file_.RecordCount()); }

CatalogueEntry Catalogue::Read(int32_t n) {
  std::array<uint8_t, kCatalogueRecordSize> r{};
  file_.Seek(n);
  file_.ReadRecord(r.data());
  return DecodeEntry(r.data());
}

void Catalogue::Write(int32_t n, const CatalogueEntry& entry) {
  const auto r = EncodeEntry(entry);
  file_.Seek(n);
  file_.WriteRecord(r.data());
}

// With 5 records and record 3 deleted this gives 3; with none deleted it gives 5, one past the
// end, so writing there appends.
int32_t Catalogue::FindFree(bool upper_case) {
  const int32_t count = Count();
  for (int32_t n = 1; n < count; ++n) {
    if (IsDeleted(Read(n), upper_case)) return n;
  }
  return count;
}

void Catalogue::MarkDeleted(int32_t n) {
  CatalogueEntry e = Read(n);
  e.description = kDeleted;
  Write(n, e);
}

// Leaves the catalogue open for the caller's write. A newly created file holds only the header,
// hence record 1.
int32_t RecordForNewDocument(Catalogue& catalogue, const platform::DosFileSystem& fs,
                             bool upper_case) {
  const int rc = catalogue.Open(fs);
  if (rc == kFileNotFound) {
    if (const int created = catalogue.Create(fs); created != 0) {
      throw platform::IoError(created, kCatalogueName);
    }
    return 1;
  }
  if (rc != 0) throw platform::IoError(rc, kCatalogueName);
  // An empty file has lost its header; record 0 must never become a document.
  if (catalogue.Count() == 0) catalogue.Write(0, CatalogueHeader());
  return catalogue.FindFree(upper_case);
}

namespace {

// The locks lie far past any catalogue record (at most 65536 of them), where they never
// meet the bytes: one byte for registering, and a byte per document beyond it.
constexpr int64_t kRegistrationLock = int64_t{1} << 40;
constexpr int64_t kDocumentLocks = int64_t{1} << 41;
// Document bytes run from 2^41 up to 2^41 + 2^40, clear of the registration byte at 2^40.
constexpr int64_t kDocumentLockSpan = int64_t{1} << 40;

// FNV-1a: a document's place on the disk turned into its lock byte.
int64_t LockByte(const std::string& host_path) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : host_path) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return kDocumentLocks + static_cast<int64_t>(h % kDocumentLockSpan);
}

}  // namespace

// The range spans each byte LockByte can return, so it conflicts with a lock on any single
// document.
platform::LockResult LockEveryDocument(const platform::DosFileSystem& fs,
                                       platform::FileLock* lock) {
  return lock->Lock(fs, kCatalogueName, kDocumentLocks, kDocumentLockSpan, /*create=*/false,
                    /*wait=*/false);
}

platform::FileLock LockCatalogue(const platform::DosFileSystem& fs) {
  platform::FileLock lock;
  lock.Lock(fs, kCatalogueName, kRegistrationLock, 1, /*create=*/true, /*wait=*/true);
  return lock;
}

// Pass locked when the caller already holds the registration lock.
bool WithdrawEntry(const platform::DosFileSystem& fs, int32_t record, const CatalogueEntry& entry,
                   bool locked) {
  platform::FileLock lock;
  if (!locked) lock = LockCatalogue(fs);
  Catalogue catalogue;
  if (const int rc = catalogue.Open(fs); rc != 0) throw platform::IoError(rc, kCatalogueName);
  const int32_t count = catalogue.Count();
  // The entry as the record holds it, its fields cut to their capacities.
  const CatalogueEntry stored = DecodeEntry(EncodeEntry(entry).data());
  // The record may have been reused or edited since; anything but an exact match is left alone.
  const bool ours = record >= 1 && record < count && catalogue.Read(record) == stored;
  if (ours) {
    // Only the last record can be cut off; removing one in the middle would renumber those after
    // it.
    if (record == count - 1) {
      catalogue.CutBack(record);
    } else {
      catalogue.MarkDeleted(record);
    }
  }
  catalogue.Close();
  return ours;
}

platform::LockResult LockDocument(const platform::DosFileSystem& fs, const CatalogueEntry& entry,
                                  platform::FileLock* lock) {
  std::string host;
  if (fs.ToHost(FrameFilePath(entry), &host) != 0) return platform::LockResult::kUnavailable;
  // Links are resolved so that different names for one file give the same lock byte; if that
  // fails, the unresolved path is hashed.
  if (char* real = realpath(host.c_str(), nullptr)) {
    host = real;
    free(real);
  }
  return lock->Lock(fs, kCatalogueName, LockByte(host), 1, /*create=*/false, /*wait=*/false);
}

}  // namespace fv::docstore

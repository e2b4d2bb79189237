/*
 * Turns document folders into the form the catalogue stores and rewrites the catalogue after the
 * installation has moved. Folders are first brought to a common form without a final separator,
 * then RestUnder compares them and yields the part below the base, which gets its final backslash
 * back. StoredFolder and OutsideInstallation resolve names through the file system, while
 * RelocatedFolder works on the text alone, so the old place need not exist. RelocateCatalogue
 * applies it to the entries in memory and replaces the file only when something changed.
 */
#include "docstore/folders.h"

#include <algorithm>
#include <array>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"

namespace fv::docstore {

const char kRelocatingName[] = "DOCFILES.RLC";

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Backslashed(std::string_view folder) {
  std::string out(folder);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// "C:\DOCS\" becomes "C:\DOCS", but "C:\" stays, because "C:" alone would mean the drive's current
// folder.
std::string WithoutFinalSeparator(std::string s) {
  // A root keeps its backslash.
  while (s.size() > 1 && IsSeparator(s.back()) && !(s.size() == 3 && s[1] == ':')) s.pop_back();
  return s;
}

std::string WithFinalSeparator(std::string s) {
  // An empty string would become the root "\", so callers turn an empty rest into ".\" before they
  // get here.
  if (s.empty() || !IsSeparator(s.back())) s += '\\';
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// What follows `base` in `path` (both without a final separator) when `path` lies in it:
// empty for `base` itself; false when it does not lie there.
bool RestUnder(const std::string& path, const std::string& base, bool ignore_case,
               std::string* rest) {
  // Upper changes no lengths, so offsets found in the folded copies also fit path. The base must
  // not be empty, since its last character is read below.
  const std::string p = ignore_case ? Upper(path) : path, b = ignore_case ? Upper(base) : base;
  if (p == b) {
    rest->clear();
    return true;
  }
  // The separator belongs to the prefix so that "C:\DOCS" is not taken to lie in "C:\DOC". Both
  // prefixes have the same length, so one substr serves either.
  const std::string prefix = IsSeparator(b.back()) ? b : b + '\\';
  const std::string host_prefix = IsSeparator(b.back()) ? b : b + '/';
  if (p.compare(0, prefix.size(), prefix) == 0 ||
      p.compare(0, host_prefix.size(), host_prefix) == 0) {
    *rest = path.substr(prefix.size());
    return true;
  }
  return false;
}

// The folder relative to the installation when it lies in it, else empty with false.
bool InInstallation(const platform::DosFileSystem& fs, std::string_view folder,
                    std::string* relative) {
  const std::string full =
      WithoutFinalSeparator(fs.ExpandPath(WithoutFinalSeparator(Backslashed(folder))));
  const std::string base = WithoutFinalSeparator(fs.CurrentDir());
  std::string rest;
  // On the host first, so that a drive letter and the host folder it maps meet.
  std::string host_full, host_base;
  const bool on_host = fs.ToHost(full, &host_full) == 0 && fs.ToHost(base, &host_base) == 0;
  // Host names are compared exactly; if they do not match or cannot be had, the DOS names decide,
  // without regard to case.
  if (!(on_host && RestUnder(WithoutFinalSeparator(host_full), WithoutFinalSeparator(host_base),
                             false, &rest)) &&
      !RestUnder(full, base, true, &rest)) {
    return false;
  }
  *relative = rest.empty() ? ".\\" : WithFinalSeparator(Backslashed(rest));
  return true;
}

}  // namespace

bool IsAbsoluteFolder(std::string_view folder) {
  // A colon in second place is enough, so "C:DOCS" counts as absolute too.
  return (!folder.empty() && IsSeparator(folder[0])) || (folder.size() >= 2 && folder[1] == ':');
}

std::string StoredFolder(const platform::DosFileSystem& fs, std::string_view folder) {
  std::string relative;
  if (InInstallation(fs, folder, &relative)) return relative;
  return WithFinalSeparator(fs.ExpandPath(WithoutFinalSeparator(Backslashed(folder))));
}

bool OutsideInstallation(const platform::DosFileSystem& fs, std::string_view folder) {
  std::string relative;
  return IsAbsoluteFolder(folder) && !InInstallation(fs, folder, &relative);
}

std::string RelocatedFolder(std::string_view folder, std::string_view old_place) {
  if (!IsAbsoluteFolder(folder) || old_place.empty()) return {};
  const std::string path = WithoutFinalSeparator(Backslashed(folder));
  const std::string base = WithoutFinalSeparator(Backslashed(old_place));
  std::string rest;
  // With "C:\FV\DOCS\" and the old place "c:/fv", the rest is "DOCS" and the result "DOCS\".
  if (!RestUnder(path, base, true, &rest)) return {};
  return rest.empty() ? ".\\" : WithFinalSeparator(rest);
}

int32_t RelocateCatalogue(const platform::DosFileSystem& fs, std::string_view old_place) {
  // No program registers a document while the catalogue is rewritten.
  const platform::FileLock lock = LockCatalogue(fs);
  platform::FileLock documents;
  // Only kHeld refuses; where locks cannot be had, the rewrite goes on. Both locks last until the
  // function returns, so they cover the replacement too.
  if (LockEveryDocument(fs, &documents) == platform::LockResult::kHeld) return kDocumentsInUse;
  Catalogue catalogue;
  if (const int rc = catalogue.OpenReadOnly(fs); rc != 0)
    throw platform::IoError(rc, kCatalogueName);
  const int32_t count = catalogue.Count();
  std::vector<CatalogueEntry> entries;
  entries.reserve(static_cast<size_t>(count));
  int32_t changed = 0;
  for (int32_t n = 0; n < count; ++n) {
    CatalogueEntry e = catalogue.Read(n);
    // Record 0 is the header, whose folder field is a banner.
    if (n > 0) {
      if (std::string relative = RelocatedFolder(e.directory, old_place); !relative.empty()) {
        e.directory = relative;
        ++changed;
      }
    }
    // Unchanged, deleted and header records are copied as well, so each document keeps its record
    // number.
    entries.push_back(e);
  }
  catalogue.Close();
  if (changed == 0) return 0;

  fs.Step("write DOCFILES.RLC");
  platform::DosFile out;
  if (const int rc = out.Create(fs, kRelocatingName, kCatalogueRecordSize); rc != 0) {
    throw platform::IoError(rc, kRelocatingName);
  }
  try {
    for (const CatalogueEntry& e : entries) {
      const auto record = EncodeEntry(e);
      out.WriteRecord(record.data());
    }
    // Closing comes before the sync so that buffered records are in the file, and the sync before
    // the replacement so that the catalogue's name never passes to data not yet on the disk.
    out.Close();
    if (const int rc = platform::SyncFile(fs, kRelocatingName); rc != 0) {
      throw platform::IoError(rc, kRelocatingName);
    }
    fs.Step("replace docfiles.fv");
    if (const int rc = platform::ReplaceFile(fs, kRelocatingName, kCatalogueName); rc != 0) {
      throw platform::IoError(rc, kCatalogueName);
    }
  } catch (const platform::IoError&) {
    // The old catalogue stands; the half-written copy goes.
    try {
      // A second error from closing is swallowed, so the throw below passes on the first one.
      out.Close();
    } catch (const platform::IoError&) {
    }
    platform::EraseFile(fs, kRelocatingName);
    throw;
  }
  return changed;
}

}  // namespace fv::docstore

// The catalogue "docfiles.fv": record 0 is a header, records 1.. are documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docstore/records.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"

namespace fv::docstore {

extern const char kCatalogueName[];  // "docfiles.fv"
extern const char kDeleted[];        // "DELETED"

CatalogueEntry CatalogueHeader();
// The exact test; `upper_case` is the creating editor's variant that upper-cases first.
bool IsDeleted(const CatalogueEntry& entry, bool upper_case = false);

// Names derived from an entry by plain concatenation.
std::string FrameFilePath(const CatalogueEntry& e);     // directory + frame file name
std::string LinkFilePath(const CatalogueEntry& e);      // directory + base name + ".LNK"
std::string LocationFilePath(const CatalogueEntry& e);  // directory + base name + ".LOC"
std::string IndexFilePath(const CatalogueEntry& e);     // directory + base name + ".NDX"
// The journal of an editing session not yet ended in order: directory + base name + ".JNL".
std::string JournalFilePath(const CatalogueEntry& e);

class Catalogue {
 public:
  // Opens "docfiles.fv" in the current directory for reading and writing (falling back to
  // reading only when writing is not allowed); returns the DOS code.
  [[nodiscard]] int Open(const platform::DosFileSystem& fs);
  // `path` names a catalogue elsewhere (a folder + "docfiles.fv").
  [[nodiscard]] int OpenReadOnly(const platform::DosFileSystem& fs,
                                 std::string_view path = kCatalogueName);
  // Creates it empty and writes the header record. Returns the DOS code; after a failure
  // the catalogue is not open, and not there when it was made.
  [[nodiscard]] int Create(const platform::DosFileSystem& fs);
  void Close() { file_.Close(); }
  // Puts what was written on the disk (writes are buffered until then).
  void Flush() { file_.Flush(); }
  bool is_open() const { return file_.is_open(); }

  int32_t Count();  // number of whole records; a partial record at the end is not one
  CatalogueEntry Read(int32_t n);
  void Write(int32_t n, const CatalogueEntry& entry);
  // The first deleted record from 1 to Count()-1, or Count() when none is.
  int32_t FindFree(bool upper_case = false);
  void MarkDeleted(int32_t n);
  // Keeps records 0 .. count-1 only.
  void CutBack(int32_t count) { file_.Truncate(count); }

 private:
  platform::DosFile file_;
};

// Opens the catalogue, creating it with its header when it is missing, and returns the
// record number for a new document (steps 1 and 2 of registering one).
int32_t RecordForNewDocument(Catalogue& catalogue, const platform::DosFileSystem& fs,
                             bool upper_case = false);

// Held by a program from finding the record for a new document until its entry is written
// and flushed, so two programs registering at once never take the same record; waits while
// another program holds it. A missing catalogue is made empty, so that two first programs
// meet on one file (an empty catalogue gets its header as usual). Where the catalogue cannot
// be locked (read-only, or no locks on its file system) the handle holds nothing and the
// program goes on as it would without it.
platform::FileLock LockCatalogue(const platform::DosFileSystem& fs);

// Takes back `entry`, written at `record` by a program that then failed to make its document,
// so the catalogue does not name a document that is not there: cut off when it is the last
// record, otherwise marked deleted; nothing when the record no longer holds it (its write
// never stayed, or it was changed since). Under the catalogue lock, taken here unless the
// caller holds it (`locked`). True when the entry was taken back. Throws IoError.
bool WithdrawEntry(const platform::DosFileSystem& fs, int32_t record, const CatalogueEntry& entry,
                   bool locked = false);

// An editing session's hold on its document (the frame file the entry names, by its place on
// the disk, so every entry and spelling that names it meets): kLocked while `lock` lives,
// kHeld when another editor has it, kUnavailable when locks cannot be had (the session may
// go on). Readers take no lock and read on.
platform::LockResult LockDocument(const platform::DosFileSystem& fs, const CatalogueEntry& entry,
                                  platform::FileLock* lock);

// Every document's hold at once, without waiting: kHeld while any editing session (or fvinfo's
// change of an entry) holds its document. A program that puts a new catalogue in the old one's
// place takes it first, since a session writes its entry through the catalogue it opened.
platform::LockResult LockEveryDocument(const platform::DosFileSystem& fs, platform::FileLock* lock);

}  // namespace fv::docstore

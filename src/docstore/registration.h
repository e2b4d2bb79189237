// Documents whose maker died after writing their entry. The converter registers a document
// before its files are made; if it is killed then, the entry would name a document that is
// not there. While it works it keeps a marker beside the catalogue that holds the entry, and
// a lock on the marker that dies with it; a marker nobody holds tells the next program to
// take the entry back and remove what was made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docstore/records.h"
#include "platform/dos_fs.h"
#include "platform/file_lock.h"

namespace fv::docstore {

// The marker's name for a record: "FVCONV.<record>" beside the catalogue.
std::string RegistrationMarkerName(int32_t record);

// What a marker says: the entry as written at its record, and the passing name of a file the
// maker made in the entry's directory before its own names (empty when none).
struct MarkerContent {
  CatalogueEntry entry;
  std::string passing_file;
};
std::string EncodeMarker(const MarkerContent& content);
// False when `bytes` is no marker (too short, or a passing name that is not one).
bool DecodeMarker(std::string_view bytes, MarkerContent* content);

class RegistrationMarker {
 public:
  RegistrationMarker() = default;
  RegistrationMarker(const RegistrationMarker&) = delete;
  RegistrationMarker& operator=(const RegistrationMarker&) = delete;
  // Leaving it without Drop (an exception on the way out) keeps the marker for the next
  // program, as a kill would.
  ~RegistrationMarker() = default;

  // Under the catalogue lock, before the entry is written: makes the marker and holds it.
  // Where it cannot be made or locked there is none, and the program goes on as it would
  // without it (nothing then takes a killed run's entry back).
  void Make(const platform::DosFileSystem& fs, int32_t record, const MarkerContent& content);
  // The document is whole, or taken back: the marker goes.
  void Drop(const platform::DosFileSystem& fs);
  bool held() const { return lock_.held(); }

 private:
  platform::FileLock lock_;
  std::string name_;
};

// Takes back every entry whose maker died (a marker nobody holds): the record is cut off
// when last, otherwise marked deleted, and the files the entry names are removed, when the
// record still holds the marker's entry; then the marker goes. A marker whose maker lives is
// left alone. Renames cut short are finished first (renaming.h). `locked`: the caller holds
// the catalogue lock. Never throws; a catalogue or
// folder that cannot be written stays as it is. Returns the number of entries taken back.
int WithdrawAbandonedDocuments(const platform::DosFileSystem& fs, bool locked = false);

}  // namespace fv::docstore

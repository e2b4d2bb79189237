// A document's files renamed with its catalogue entry, so that a kill at any moment leaves
// the old names everywhere or the new ones everywhere. Before the first rename a marker
// "FVREN.<record>" beside the catalogue names the record, the entry before and after and the
// files that move, and is locked while its maker lives; then the files are renamed, the
// record is written and put on the disk, and the marker goes. The next program that opens
// the catalogue finishes a marker nobody holds: forward when the first file of its list (the
// frame file whenever it moves) already has its new name, otherwise back, so that catalogue
// and files agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "platform/dos_fs.h"

namespace fv::docstore {

// One file of a document taking a new name (DOS paths).
struct FileMove {
  std::string from, to;
  bool operator==(const FileMove&) const = default;
};

// Every file a document may have, in the order they are renamed: frame file (by its own
// name), link, location, index and the editing session's journal. The files are looked for
// in the folder of `to`: a change of folder only ever names the folder the files lie in.
std::vector<FileMove> DocumentFileMoves(const CatalogueEntry& from, const CatalogueEntry& to);

// The marker's name for a record: "FVREN.<record>" beside the catalogue.
std::string RenameMarkerName(int32_t record);

// What a marker says: the entry before and after the change, and which of the
// DocumentFileMoves of the two are carried out (only files present that change name).
struct RenameMarkerContent {
  CatalogueEntry before, after;
  std::vector<FileMove> moves;
};
std::string EncodeRenameMarker(const RenameMarkerContent& content);
// False when `bytes` is no marker, or names a file that is not one of the document's.
bool DecodeRenameMarker(std::string_view bytes, RenameMarkerContent* content);

// Changes record `record` from `before` to `after`, renaming `moves` (a subset of
// DocumentFileMoves(before, after), in that order) under the catalogue lock and a marker.
// The record is written through `catalogue` when it is open, otherwise through a catalogue
// opened here. When a rename fails, those done are given back, the record is left alone,
// and the index of the move that failed is returned; -1 when the change is complete. Throws
// IoError when the record cannot be written (the renames are given back first).
int ChangeDocumentEntry(const platform::DosFileSystem& fs, Catalogue& catalogue, int32_t record,
                        const CatalogueEntry& before, const CatalogueEntry& after,
                        const std::vector<FileMove>& moves);

// Finishes every change whose maker died (a marker nobody holds), forward or back by the rule
// above; the record is set to the entry of that side when it holds either entry. A marker
// whose maker lives is left alone; one that cannot be finished (a rename or write that fails)
// stays for the next program. `locked`: the caller holds the catalogue lock. Never throws.
// Returns the number of changes finished.
int FinishAbandonedRenames(const platform::DosFileSystem& fs, bool locked = false);

}  // namespace fv::docstore

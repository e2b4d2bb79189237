// Frames put in a new order (marked ones removed, an empty one inserted, one moved to another
// place) together with everything that names frames by number: the frame file, the link
// file's source and target frames, the location file, the index file and the catalogue's
// start frame.
//
// Every new file is written completely under a passing name beside the document and synced;
// then a marker (base name + ".RNM") that lists them is written in one step. Before the marker
// has its name a kill leaves the old document (the passing files are removed at the next
// start); once it has, the next program that opens the document puts the rest in place from
// it. So a kill or a failed write at any moment leaves the old document or the new one, never
// a mix.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/records.h"
#include "platform/dos_fs.h"

namespace fv::docstore {

// The marker of a renumbering that has reached its point of no return.
std::string RenumberMarkerPath(const CatalogueEntry& e);  // directory + base name + ".RNM"

// The copies of the frame file and the location file before the last renumbering.
std::string OldFrameFilePath(const CatalogueEntry& e);     // directory + "OLDHDOC"
std::string OldLocationFilePath(const CatalogueEntry& e);  // directory + "OLDLOC"

struct RenumberHooks {
  // After each old frame is copied: its number and the number it now has (0 when dropped).
  std::function<void(int32_t old_frame, int32_t new_frame)> progress;
  // After each operation on the disk, named; tests end the program there.
  std::function<void(std::string_view operation)> after_operation;
};

struct Renumbering {
  int32_t last_frame = 0;           // of the new numbering
  std::vector<int32_t> new_number;  // by old frame number (0 unused); 0 for a dropped frame
  int32_t start_frame = 1;          // the catalogue's start frame, renumbered
};

// Orders for the three commands, over the old frames 1..last. 0 in an order stands for a new
// empty frame; an old frame missing from it is dropped.
std::vector<int32_t> OrderWithout(int32_t last, const std::vector<bool>& dropped);
std::vector<int32_t> OrderWithInsertAfter(int32_t last, int32_t after);
// Frame `frame` before old frame `before`; `before` past the last frame: to the end.
std::vector<int32_t> OrderWithMove(int32_t last, int32_t frame, int32_t before);

// Rewrites the document's files for `order` (new frame k is old frame order[k - 1]) with the
// ring closed over the new frames, keeps the frame file and location file as they were in
// "OLDHDOC" and "OLDLOC", and sets the start frame of catalogue record `entry_record` (0:
// none) when it still names this document. Definition lines of dropped frames and index lines
// naming them go; a text link's target that is dropped keeps its number (callers refuse that).
// The caller holds the document and has ended its session's changes on the files. Throws
// IoError; before the point of no return the document's files are then as they were.
Renumbering RenumberFrames(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                           int32_t entry_record, const std::vector<int32_t>& order,
                           const RenumberHooks& hooks = {});

// Whether a renumbering left its marker or its passing files (a program start must finish it).
bool RenumberingLeft(const platform::DosFileSystem& fs, const CatalogueEntry& e);
// Puts in place what a renumbering with its marker left, or removes the passing files of one
// that never reached it. True when the new numbering was completed. Throws IoError.
bool CompleteRenumbering(const platform::DosFileSystem& fs, const CatalogueEntry& e);

}  // namespace fv::docstore

// The journal of an editing session: what the session holds in memory and the document's
// files do not yet say (its definition lines, deletions, index terms, the frames it appended
// and the frame being edited), kept beside the document from the session's first change and
// replaced whole, synced, at every change. The session end is the journal carried out
// (FinishSession), so a session end that a kill, a crash or a full disk interrupted is
// finished by the next program that opens the document, from the same record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/link_writer.h"
#include "docstore/records.h"
#include "platform/dos_fs.h"

namespace fv::docstore {

struct FrameImage {
  int32_t number = 0;
  FrameRecord frame;
  bool operator==(const FrameImage&) const = default;
};

struct SessionJournal {
  bool link_file_present = false;  // false for a new document, which has no link file yet
  bool links_changed = false;
  bool index_changed = false;
  // The last frame of the ring; 0 when the frame file's records say (around a renumbering).
  int32_t last_frame = 0;
  // The frames from here to last_frame were appended in the session; 0 when none.
  int32_t first_new_frame = 0;
  // Frames as the session has them, written first (the frame being edited, and the frame of
  // a pending text link with its markers taken out).
  std::vector<FrameImage> frames;
  // The session's definition lines in the order the link file gets them, together with the
  // old lines of every frame they touch, so that carrying them out twice gives one result.
  std::vector<std::string> links;
  std::vector<std::string> deleted;   // whole lines to remove from the link file
  std::vector<int32_t> taken_frames;  // frames whose old group the lines above replace
  std::vector<std::string> index_entries;
  bool operator==(const SessionJournal&) const = default;
};

// A side file of the journal's own while it is replaced.
std::string JournalTempPath(const CatalogueEntry& e);  // directory + base name + ".JNT"

std::string EncodeJournal(const SessionJournal& journal);
// A whole journal of the encoded `body` (what follows the header): the header put in front.
std::string JournalOfBody(std::string_view body);
// Nothing for bytes that are not a whole journal (damaged, cut, another kind of file).
std::optional<SessionJournal> DecodeJournal(std::string_view bytes);

// Writes the journal under its temporary name, syncs it and gives it the journal's name in
// one step. Throws IoError.
void WriteJournal(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                  const SessionJournal& journal);
// The journal beside the document, if there is a whole one.
std::optional<SessionJournal> ReadJournal(const platform::DosFileSystem& fs,
                                          const CatalogueEntry& e);
// Also true when a renumbering of the frames left its marker or passing files.
bool JournalExists(const platform::DosFileSystem& fs, const CatalogueEntry& e);

// Carries the journal out on the document's files: the frames it holds, the frames it
// appended, the link file and location file, the ring, the index; then removes the journal.
// Every step gives the same files when it runs again, so a run cut short at any point is
// completed by running it once more; `again` says that it may have run before (its index
// terms already in the index are then not added twice). Throws IoError.
DeletionResult FinishSession(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                             const SessionJournal& journal, bool again);

// What an interrupted session left, completed by the program that opens the document next.
// The caller holds the document's lock (no editor lives on it). A link-file rewrite stopped
// half way is finished first; a journal that is not whole is removed. True when a journal
// was carried out. A renumbering of the frames cut short is completed (or its passing files
// removed) first. Throws IoError.
bool CompleteInterruptedSession(const platform::DosFileSystem& fs, const CatalogueEntry& e);

// Takes the markers of a text link still waiting for its target (its definition line up to
// and including the final "|") out of the frame; false when the frame does not hold them.
bool DropPendingLinkMarkers(FrameRecord& frame, std::string_view pending_record);

}  // namespace fv::docstore

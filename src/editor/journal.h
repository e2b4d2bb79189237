// The editing session's journal (journal.cc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docstore/journal.h"
#include "docstore/records.h"

namespace fv::editor {

struct EditorState;

struct JournalStatus {
  // What the journal holds, so that it is written again only
  // when the session's state moved away from it.
  bool journal_written = false;
  uint32_t journal_state = 0;                        // JournalState() when last written
  std::vector<docstore::FrameImage> journal_frames;  // the frames it holds
  std::string journal_path;                          // where it was written
  // The current frame as the frame file holds it; a frame saved unchanged needs no journal.
  docstore::FrameRecord disk_frame;
  bool disk_frame_known = false;
  int32_t first_new_frame = 0;  // the frames from here on were appended in the session
};

// The journal of the session as it stands: frames (the current one as a session end would
// write it, and a pending link's source frame without its markers), links, index terms.
docstore::SessionJournal BuildJournal(EditorState& s, bool with_frames = true);
// Writes the journal now, after what the session wrote to the frame and location files is
// on the disk. Without frames during a renumbering of the frames.
void SyncJournal(EditorState& s, bool with_frames = true);
void WriteSessionJournal(EditorState& s, docstore::SessionJournal journal);
// Writes the journal when the links, the index terms, the ring or the names changed since it
// was written; the key loop asks after every command.
void SyncJournalIfChanged(EditorState& s);
// Whether writing `record` as frame n changes what the files and the journal say of it.
bool FrameNeedsJournal(const EditorState& s, int32_t n, const docstore::FrameRecord& record);
// The record as the frame file receives it: the ring stays closed on the disk.
docstore::FrameRecord InRing(const EditorState& s, int32_t n, docstore::FrameRecord f);

}  // namespace fv::editor

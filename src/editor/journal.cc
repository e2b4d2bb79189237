// The session's journal: written from the session's first change on, whenever a changed frame
// is written and whenever the links, the index terms or the ring change, so that a kill at
// any moment leaves a document the next program can finish as this session would have.
#include "docstore/journal.h"

#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

uint32_t Mix(uint32_t h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

uint32_t Mix(uint32_t h, int64_t v) {
  const std::string bytes(reinterpret_cast<const char*>(&v), sizeof v);
  return Mix(h, bytes);
}

// What the journal holds besides frames, as one number: it changes when any of it does.
uint32_t JournalState(const EditorState& s) {
  uint32_t h = 2166136261u;
  for (int i = 1; i <= s.link_session.session_link_count; ++i) {
    h = Mix(Mix(h, s.link_session.session_links[static_cast<size_t>(i)]), int64_t{1});
  }
  h = Mix(h, int64_t{s.link_session.session_link_count});
  for (int i = 1; i <= s.link_session.deleted_link_count; ++i) {
    h = Mix(Mix(h, s.link_session.deleted_links[static_cast<size_t>(i)]), int64_t{2});
  }
  h = Mix(h, int64_t{s.link_session.deleted_link_count});
  for (int i = 1; i < s.index_session.next_index_slot; ++i) {
    h = Mix(Mix(h, s.index_session.new_index_entries[static_cast<size_t>(i)]), int64_t{3});
  }
  for (const int32_t f : s.link_session.taken_frames) h = Mix(h, int64_t{f});
  h = Mix(h, s.link_session.link_pending ? s.link_session.pending_link_record : std::string());
  h = Mix(h, (int64_t{s.link_session.links_changed} << 1) | int64_t{s.index_session.index_changed} |
                 (int64_t{s.link_session.deletions_pending} << 2) |
                 (int64_t{s.link_session.link_pending} << 3));
  h = Mix(h, int64_t{s.last_frame});
  h = Mix(h, int64_t{s.journal.first_new_frame});
  h = Mix(h, docstore::JournalFilePath(s.entry));
  return h;
}

// The current frame as a session end at this moment would write it.
docstore::FrameRecord CurrentFrameAsEnded(const EditorState& s) {
  docstore::FrameRecord f = s.frame;
  f.lines[static_cast<size_t>(s.row - 1)] =
      strings::LeftText(strings::TrimTrailingBlanks(s.cursor_line), kStoredLine);
  f.line_count = static_cast<int16_t>(std::max(s.line_count, s.row));
  if (s.current_frame == s.last_frame) {
    f.prev_frame = s.current_frame == 1 ? 1 : s.current_frame - 1;
  }
  return InRing(s, s.current_frame, f);
}

}  // namespace

docstore::FrameRecord InRing(const EditorState& s, int32_t n, docstore::FrameRecord f) {
  if (n == s.last_frame) f.next_frame = 1;
  if (n == 1) f.prev_frame = s.last_frame;
  return f;
}

docstore::SessionJournal BuildJournal(EditorState& s, bool with_frames) {
  docstore::SessionJournal j;
  j.link_file_present = s.link_file_present;
  j.links_changed = s.link_session.links_changed;
  j.index_changed = s.index_session.index_changed;
  j.last_frame = with_frames ? s.last_frame : 0;
  j.first_new_frame = with_frames ? s.journal.first_new_frame : 0;
  if (with_frames) {
    docstore::FrameImage current{s.current_frame, CurrentFrameAsEnded(s)};
    if (s.link_session.link_pending) {
      // A session that ends now drops the half-made link's markers.
      const int32_t source = docstore::SourceFrame(s.link_session.pending_link_record);
      if (source == s.current_frame) {
        docstore::DropPendingLinkMarkers(current.frame, s.link_session.pending_link_record);
      } else if (source >= 1 && source <= s.frames.LastFrame()) {
        docstore::FrameImage other{source, InRing(s, source, s.frames.Read(source))};
        if (docstore::DropPendingLinkMarkers(other.frame, s.link_session.pending_link_record)) {
          j.frames.push_back(std::move(other));
        }
      }
    }
    j.frames.insert(j.frames.begin(), std::move(current));
  }
  JournalLinks(s, j);
  j.index_entries.assign(
      s.index_session.new_index_entries.begin() + 1,
      s.index_session.new_index_entries.begin() + s.index_session.next_index_slot);
  return j;
}

void SyncJournal(EditorState& s, bool with_frames) {
  WriteSessionJournal(s, BuildJournal(s, with_frames));
}

void WriteSessionJournal(EditorState& s, docstore::SessionJournal j) {
  const platform::DosFileSystem& fs = s.fs;
  // The frames written before this journal must be on the disk before it stops holding them.
  if (s.frames.is_open()) {
    s.frames.Flush();
    const std::string frame_path = docstore::FrameFilePath(s.entry);
    if (const int rc = platform::SyncFile(fs, frame_path); rc != 0) {
      throw platform::IoError(rc, frame_path);
    }
  }
  if (s.locations.is_open()) s.locations.Flush();
  docstore::WriteJournal(fs, s.entry, j);
  const std::string path = docstore::JournalFilePath(s.entry);
  if (s.journal.journal_written && s.journal.journal_path != path &&
      platform::FileExists(fs, s.journal.journal_path)) {
    // The document took other names: the journal under the old ones names nothing.
    platform::EraseFile(fs, s.journal.journal_path);
  }
  s.journal.journal_written = true;
  s.journal.journal_path = path;
  s.journal.journal_frames = std::move(j.frames);
  s.journal.journal_state = JournalState(s);
}

void SyncJournalIfChanged(EditorState& s) {
  const uint32_t state = JournalState(s);
  if (s.journal.journal_written
          ? state == s.journal.journal_state
          : !s.link_session.links_changed && !s.index_session.index_changed &&
                s.journal.first_new_frame == 0 && !s.link_session.link_pending) {
    return;
  }
  SyncJournal(s);
}

bool FrameNeedsJournal(const EditorState& s, int32_t n, const docstore::FrameRecord& record) {
  for (const docstore::FrameImage& image : s.journal.journal_frames) {
    // Otherwise the journal would write its older copy of the frame over this one.
    if (image.number == n) return !(image.frame == record);
  }
  return !(n == s.current_frame && s.journal.disk_frame_known && s.journal.disk_frame == record);
}

}  // namespace fv::editor

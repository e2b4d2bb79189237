#include "docstore/journal.h"

#include <algorithm>
#include <set>

#include "docstore/byte_codec.h"
#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/frame_renumbering.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "platform/dos_file.h"

namespace fv::docstore {

namespace {

using platform::DosFile;
using platform::DosFileSystem;
using platform::IoError;

constexpr std::string_view kMagic = "FVJOURNAL1\r\n";
// Far above what a session can hold (125 link lines, 25 deletions, 100 index terms, two
// frames): anything larger is not a journal and is not read into memory.
constexpr size_t kMaxJournalBytes = 1 << 20;
constexpr uint32_t kMaxItems = 4096;
constexpr uint32_t kMaxString = 4096;

enum Flags : uint8_t { kLinkFilePresent = 1, kLinksChanged = 2, kIndexChanged = 4 };

using codec::PutI32;
using codec::PutString;
using codec::PutU32;

void PutStrings(std::string& out, const std::vector<std::string>& list) {
  PutU32(out, static_cast<uint32_t>(list.size()));
  for (const std::string& s : list) PutString(out, s);
}

// The journal's strings and lists are bounded, so a damaged length cannot ask for much.
class Reader : public codec::Reader {
 public:
  using codec::Reader::Reader;
  bool String(std::string* s) { return codec::Reader::String(s, kMaxString); }
  bool Count(uint32_t* n) { return U32(n) && *n <= kMaxItems; }
  bool Strings(std::vector<std::string>* list) {
    uint32_t n = 0;
    if (!Count(&n)) return false;
    list->resize(n);
    for (std::string& s : *list) {
      if (!String(&s)) return false;
    }
    return true;
  }
};

void ThrowIf(int rc, std::string_view path) {
  if (rc != 0) throw IoError(rc, std::string(path));
}

// The index lines of `path` among `entries`, which a run before this one already merged.
std::vector<std::string> NotYetInIndex(const DosFileSystem& fs, std::string_view path,
                                       std::vector<std::string> entries) {
  DosFile in;
  if (in.Open(fs, path, platform::OpenMode::kRead, 1) != 0) return entries;
  std::set<std::string> wanted(entries.begin(), entries.end());
  std::set<std::string> present;
  std::string line;
  while (!wanted.empty() && in.ReadLine(&line)) {
    if (wanted.erase(line) != 0) present.insert(line);
  }
  std::erase_if(entries, [&](const std::string& s) { return present.count(s) != 0; });
  return entries;
}

}  // namespace

std::string JournalTempPath(const CatalogueEntry& e) { return e.directory + e.base_name + ".JNT"; }

std::string EncodeJournal(const SessionJournal& j) {
  std::string body;
  body.push_back(static_cast<char>((j.link_file_present ? kLinkFilePresent : 0) |
                                   (j.links_changed ? kLinksChanged : 0) |
                                   (j.index_changed ? kIndexChanged : 0)));
  PutI32(body, j.last_frame);
  PutI32(body, j.first_new_frame);
  PutU32(body, static_cast<uint32_t>(j.frames.size()));
  for (const FrameImage& image : j.frames) {
    PutI32(body, image.number);
    const auto record = EncodeFrame(image.frame);
    body.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  PutStrings(body, j.links);
  PutStrings(body, j.deleted);
  PutU32(body, static_cast<uint32_t>(j.taken_frames.size()));
  for (const int32_t f : j.taken_frames) PutI32(body, f);
  PutStrings(body, j.index_entries);

  return JournalOfBody(body);
}

std::string JournalOfBody(std::string_view body) { return codec::Sealed(kMagic, body); }

std::optional<SessionJournal> DecodeJournal(std::string_view bytes) {
  if (bytes.size() > kMaxJournalBytes) return {};
  const std::optional<std::string_view> body = codec::Unsealed(kMagic, bytes);
  if (!body) return {};

  Reader r(*body);
  SessionJournal j;
  uint8_t flags = 0;
  uint32_t n = 0;
  if (!r.Byte(&flags) || !r.I32(&j.last_frame) || !r.I32(&j.first_new_frame) || !r.Count(&n)) {
    return {};
  }
  j.link_file_present = (flags & kLinkFilePresent) != 0;
  j.links_changed = (flags & kLinksChanged) != 0;
  j.index_changed = (flags & kIndexChanged) != 0;
  j.frames.resize(n);
  for (FrameImage& image : j.frames) {
    std::string_view record;
    if (!r.I32(&image.number) || !r.Bytes(kFrameRecordSize, &record)) return {};
    image.frame = DecodeFrame(reinterpret_cast<const uint8_t*>(record.data()));
    // Written over the document's frame, a record that is no frame would leave a file the
    // programs no longer take for a frame file.
    const FrameRecord& f = image.frame;
    if (f.line_count < 0 || f.line_count > kFrameLines || f.prev_frame < 0 || f.next_frame < 0) {
      return {};
    }
  }
  if (!r.Strings(&j.links) || !r.Strings(&j.deleted) || !r.Count(&n)) return {};
  j.taken_frames.resize(n);
  for (int32_t& f : j.taken_frames) {
    if (!r.I32(&f)) return {};
  }
  if (!r.Strings(&j.index_entries) || !r.AtEnd()) return {};
  return j;
}

void WriteJournal(const DosFileSystem& fs, const CatalogueEntry& e, const SessionJournal& j) {
  const std::string temp = JournalTempPath(e), path = JournalFilePath(e);
  const std::string bytes = EncodeJournal(j);
  DosFile out;
  ThrowIf(out.Create(fs, temp, 1), temp);
  try {
    out.WriteBytes(bytes.data(), bytes.size());
    out.Close();
  } catch (const IoError&) {
    out = DosFile();
    platform::EraseFile(fs, temp);
    throw;
  }
  // On the disk before it takes the journal's name: a power loss must find the old journal
  // or the whole new one.
  if (const int rc = platform::SyncFile(fs, temp); rc != 0) {
    platform::EraseFile(fs, temp);
    throw IoError(rc, temp);
  }
  ThrowIf(platform::ReplaceFile(fs, temp, path), path);
}

bool JournalExists(const DosFileSystem& fs, const CatalogueEntry& e) {
  // A renumbering of the frames cut short is finished on the same way in.
  return platform::FileExists(fs, JournalFilePath(e)) || RenumberingLeft(fs, e);
}

std::optional<SessionJournal> ReadJournal(const DosFileSystem& fs, const CatalogueEntry& e) {
  DosFile in;
  if (in.Open(fs, JournalFilePath(e), platform::OpenMode::kRead, 1) != 0) return {};
  if (!in.IsRegularFile()) return {};
  const int64_t size = in.ByteSize();
  if (size <= 0 || size > static_cast<int64_t>(kMaxJournalBytes)) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  bytes.resize(in.ReadBytes(bytes.data(), bytes.size()));
  return DecodeJournal(bytes);
}

DeletionResult FinishSession(const DosFileSystem& fs, const CatalogueEntry& e,
                             const SessionJournal& j, bool again) {
  RecoverLinkFiles(fs, e);
  // A program killed while it made one of the document's files left it under a passing name.
  platform::RemoveAbandonedCreations(fs, FrameFilePath(e));

  const std::string frame_path = FrameFilePath(e);
  FrameFile frames;
  ThrowIf(frames.Open(fs, frame_path, true), frame_path);
  // Without a last frame of its own (written around a renumbering), the frames are those the
  // frame file holds.
  const int32_t last = std::max(j.last_frame >= 1 ? j.last_frame : frames.LastFrame(), 1);

  // Every frame has its location record.
  const std::string location_path = LocationFilePath(e);
  {
    LocationFile locations;
    ThrowIf(locations.Open(fs, location_path, true), location_path);
    while (locations.RecordCount() <= last) locations.Append(0);
    locations.Close();
  }

  DeletionResult result = DeletionResult::kApplied;
  const std::string link_path = LinkFilePath(e);
  if (j.links_changed) {
    LinkSessionEnd end;
    end.lines = j.links;
    end.deleted = j.deleted;
    end.taken_frames = j.taken_frames;
    if (j.link_file_present) {
      LinkFile old;
      if (old.Open(fs, link_path) == 0) end.merge = old.ByteSize() > 3;
    }
    result = RewriteLinkFiles(fs, e, end);
  } else if (!j.link_file_present) {
    WriteEmptyLinkFile(fs, link_path, MergeFilePath(e));
  }

  // The frames after the links: a reader that finds a definition line whose marker is not
  // written yet shows nothing, while a marker without its line would be a link that fails.
  // Appended frames that never reached the disk are appended empty.
  for (int32_t n = frames.LastFrame() + 1; n <= last; ++n) {
    FrameRecord empty;
    empty.line_count = 1;
    empty.prev_frame = n == 1 ? 1 : n - 1;
    empty.next_frame = n == last ? 1 : n + 1;
    frames.Write(n, empty);
  }
  for (const FrameImage& image : j.frames) {
    if (image.number >= 1 && image.number <= last) frames.Write(image.number, image.frame);
  }
  const auto set_fields = [&](int32_t n, int32_t prev, int32_t next) {
    FrameRecord f = frames.Read(n);
    if (f.prev_frame == prev && f.next_frame == next) return;
    f.prev_frame = prev;
    f.next_frame = next;
    frames.Write(n, f);
  };
  if (j.first_new_frame >= 2 && j.first_new_frame <= last) {
    // Appended frames follow each other; a kill between the writes of an append left one
    // of the pointers behind.
    const int32_t before = j.first_new_frame - 1;
    set_fields(before, frames.Read(before).prev_frame, before + 1);
    for (int32_t n = j.first_new_frame; n <= last; ++n) {
      set_fields(n, n - 1, n == last ? 1 : n + 1);
    }
  }
  // The ring: frame 1 and the last frame point at each other.
  {
    FrameRecord first = frames.Read(1);
    set_fields(1, last, last == 1 ? 1 : first.next_frame);
    FrameRecord end = frames.Read(last);
    set_fields(last, last == 1 ? last : end.prev_frame, 1);
  }
  frames.Close();
  ThrowIf(platform::SyncFile(fs, frame_path), frame_path);

  if (j.index_changed) {
    const std::string index_path = IndexFilePath(e);
    std::vector<std::string> entries = j.index_entries;
    if (again) entries = NotYetInIndex(fs, index_path, std::move(entries));
    if (!again || !entries.empty()) {
      ThrowIf(WriteIndexFile(fs, index_path, std::move(entries)), index_path);
    }
  }

  const std::string journal_path = JournalFilePath(e);
  if (platform::FileExists(fs, journal_path)) {
    ThrowIf(platform::EraseFile(fs, journal_path), journal_path);
  }
  if (const std::string temp = JournalTempPath(e); platform::FileExists(fs, temp)) {
    platform::EraseFile(fs, temp);
  }
  return result;
}

bool CompleteInterruptedSession(const DosFileSystem& fs, const CatalogueEntry& e) {
  // A renumbering runs between sessions (its session's changes are on the files first), so
  // it is completed before any journal written after it is read.
  CompleteRenumbering(fs, e);
  const std::string path = JournalFilePath(e);
  if (!platform::FileExists(fs, path)) {
    if (const std::string temp = JournalTempPath(e); platform::FileExists(fs, temp)) {
      platform::EraseFile(fs, temp);
    }
    return false;
  }
  std::optional<SessionJournal> journal = ReadJournal(fs, e);
  if (journal && journal->last_frame > 1) {
    // A session syncs its frame file before each journal, so at most the frame it was
    // appending is missing; a journal beyond that was not written for this frame file, and
    // carrying it out would append frames without end.
    FrameFile frames;
    const std::string frame_path = FrameFilePath(e);
    ThrowIf(frames.Open(fs, frame_path, false), frame_path);
    if (journal->last_frame > frames.LastFrame() + 1) journal.reset();
  }
  if (!journal) {
    // Not a journal this system wrote whole: the document's files are left as they are.
    ThrowIf(platform::EraseFile(fs, path), path);
    return false;
  }
  FinishSession(fs, e, *journal, /*again=*/true);
  return true;
}

bool DropPendingLinkMarkers(FrameRecord& frame, std::string_view pending_record) {
  // The marked text is the record's text between "@" and the final "|".
  const size_t at = pending_record.find('@');
  if (at == std::string_view::npos || pending_record.size() < at + 2) return false;
  std::string with_end(pending_record.substr(at + 1, pending_record.size() - at - 2));
  with_end.push_back(static_cast<char>(kTextLinkEnd));
  for (std::string& line : frame.lines) {
    const size_t p = line.find(with_end);
    if (p == std::string::npos) continue;
    line.erase(p + with_end.size() - 1, 1);
    line.erase(p, 1);
    return true;
  }
  return false;
}

}  // namespace fv::docstore

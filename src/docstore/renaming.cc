#include "docstore/renaming.h"

#include <string>
#include <vector>

#include "docstore/marker_files.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"

namespace fv::docstore {

namespace {

constexpr char kMarkerPrefix[] = "FVREN.";
// The letters of the marker's move line, one for each of DocumentFileMoves in its order.
constexpr char kMoveLetters[] = "FLONJ";
constexpr size_t kMarkerMax = 2 * kCatalogueRecordSize + 16;

bool ReadMarker(const platform::DosFileSystem& fs, const std::string& name,
                RenameMarkerContent* content) {
  const std::optional<std::string> bytes = ReadMarkerBytes(fs, name, kMarkerMax);
  return bytes && DecodeRenameMarker(*bytes, content);
}

// The entry as the record holds it, its fields cut to their capacities.
CatalogueEntry Stored(const CatalogueEntry& e) { return DecodeEntry(EncodeEntry(e).data()); }

// Sets the record to `want` when it holds `before` or `want` (never another document's
// entry that took the record since). Throws IoError.
void SetRecord(Catalogue& catalogue, int32_t record, const CatalogueEntry& before,
               const CatalogueEntry& want) {
  if (record < 1 || record >= catalogue.Count()) return;
  const CatalogueEntry now = catalogue.Read(record);
  if (now != Stored(before) && now != Stored(want)) return;
  if (now != Stored(want)) catalogue.Write(record, want);
  catalogue.Flush();
}

// Gives back the first `count` moves, last first.
void GiveBack(const platform::DosFileSystem& fs, const std::vector<FileMove>& moves, size_t count) {
  for (size_t i = count; i-- > 0;) platform::RenameFile(fs, moves[i].to, moves[i].from);
}

// Whether the record holds `a` or `b`: the marker's files are then its document's.
bool RecordHolds(Catalogue& catalogue, int32_t record, const CatalogueEntry& a,
                 const CatalogueEntry& b) {
  if (record < 1 || record >= catalogue.Count()) return false;
  const CatalogueEntry now = catalogue.Read(record);
  return now == Stored(a) || now == Stored(b);
}

// One marker whose maker is gone; under the catalogue lock.
bool Finish(const platform::DosFileSystem& fs, int32_t record) {
  const std::string name = RenameMarkerName(record);
  platform::FileLock hold;
  if (hold.Lock(fs, name, 0, 1, /*create=*/false, /*wait=*/false) != platform::LockResult::kLocked)
    return false;  // its maker still works, or the marker cannot be changed here
  RenameMarkerContent content;
  if (ReadMarker(fs, name, &content) && !content.moves.empty()) {
    Catalogue catalogue;
    try {
      if (catalogue.Open(fs) != 0) return false;
      // A record that holds neither entry is another document's: its files stay where they
      // are, whatever names the marker gives.
      if (!RecordHolds(catalogue, record, content.before, content.after)) {
        catalogue.Close();
        platform::EraseFile(fs, name);
        return true;
      }
    } catch (const platform::IoError&) {
      return false;
    }
    const FileMove& first = content.moves.front();
    const bool forward =
        platform::FileExists(fs, first.to) && !platform::FileExists(fs, first.from);
    bool whole = true;
    if (forward) {
      for (const FileMove& m : content.moves) {
        if (platform::FileExists(fs, m.from) && !platform::FileExists(fs, m.to)) {
          whole = platform::RenameFile(fs, m.from, m.to) == 0 && whole;
        }
      }
    }
    // Otherwise nothing is renamed back: the maker renames the first file first and gives it
    // back last, so while it has its old name no other file has a new name the maker gave
    // it, and a file under such a name is not the document's.
    if (!whole) return false;  // the marker stays for a program that can rename
    try {
      if (forward) {
        SetRecord(catalogue, record, content.before, content.after);
      } else {
        SetRecord(catalogue, record, content.after, content.before);
      }
      catalogue.Close();
    } catch (const platform::IoError&) {
      return false;
    }
  }
  platform::EraseFile(fs, name);
  return true;
}

class Marker {
 public:
  // Under the catalogue lock, before the first rename: makes the marker and holds it. False
  // when it cannot be made or held; nothing is then renamed.
  bool Make(const platform::DosFileSystem& fs, int32_t record, const RenameMarkerContent& content) {
    name_ = RenameMarkerName(record);
    platform::DosFile file;
    if (file.Create(fs, name_) != 0) return false;
    try {
      const std::string bytes = EncodeRenameMarker(content);
      file.WriteBytes(bytes.data(), bytes.size());
      file.Close();
    } catch (const platform::IoError&) {
      platform::EraseFile(fs, name_);
      return false;
    }
    // The marker must be whole on the disk before a file takes a name only it records.
    if (platform::SyncFile(fs, name_) != 0 ||
        lock_.Lock(fs, name_, 0, 1, /*create=*/false, /*wait=*/false) !=
            platform::LockResult::kLocked) {
      platform::EraseFile(fs, name_);
      return false;
    }
    return true;
  }
  void Drop(const platform::DosFileSystem& fs) {
    platform::EraseFile(fs, name_);
    lock_.Release();
  }

 private:
  platform::FileLock lock_;
  std::string name_;
};

}  // namespace

std::vector<FileMove> DocumentFileMoves(const CatalogueEntry& from, const CatalogueEntry& to) {
  CatalogueEntry old_names = from;
  old_names.directory = to.directory;
  return {
      {old_names.directory + old_names.frame_file, to.directory + to.frame_file},
      {LinkFilePath(old_names), LinkFilePath(to)},
      {LocationFilePath(old_names), LocationFilePath(to)},
      {IndexFilePath(old_names), IndexFilePath(to)},
      {JournalFilePath(old_names), JournalFilePath(to)},
  };
}

std::string RenameMarkerName(int32_t record) { return kMarkerPrefix + std::to_string(record); }

std::string EncodeRenameMarker(const RenameMarkerContent& content) {
  const auto before = EncodeEntry(content.before);
  const auto after = EncodeEntry(content.after);
  std::string bytes(before.begin(), before.end());
  bytes.append(after.begin(), after.end());
  const std::vector<FileMove> all = DocumentFileMoves(content.before, content.after);
  for (size_t i = 0; i < all.size(); ++i) {
    for (const FileMove& m : content.moves) {
      if (m == all[i]) bytes += kMoveLetters[i];
    }
  }
  bytes += "\r\n";
  return bytes;
}

bool DecodeRenameMarker(std::string_view bytes, RenameMarkerContent* content) {
  if (bytes.size() < 2 * kCatalogueRecordSize + 2) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  content->before = DecodeEntry(data);
  content->after = DecodeEntry(data + kCatalogueRecordSize);
  std::string_view letters = bytes.substr(2 * kCatalogueRecordSize);
  if (!letters.ends_with("\r\n")) return false;
  letters.remove_suffix(2);
  // Only the document's own files, each once and in order: a marker never moves others.
  const std::vector<FileMove> all = DocumentFileMoves(content->before, content->after);
  content->moves.clear();
  size_t next = 0;
  for (const char c : letters) {
    const std::string_view known(kMoveLetters);
    const size_t i = known.find(c);
    if (i == std::string_view::npos || i < next) return false;
    content->moves.push_back(all[i]);
    next = i + 1;
  }
  return true;
}

int ChangeDocumentEntry(const platform::DosFileSystem& fs, Catalogue& catalogue, int32_t record,
                        const CatalogueEntry& before, const CatalogueEntry& after,
                        const std::vector<FileMove>& moves) {
  // No other program renames or registers meanwhile, and none finishes this marker as
  // abandoned while it is being made.
  const platform::FileLock changing = LockCatalogue(fs);
  Marker marker;
  const bool marked = !moves.empty() && marker.Make(fs, record, {before, after, moves});
  if (!moves.empty() && !marked) {
    // Without a marker a kill would leave files nothing names: nothing is renamed.
    return 0;
  }
  for (size_t i = 0; i < moves.size(); ++i) {
    if (platform::RenameFile(fs, moves[i].from, moves[i].to) != 0) {
      GiveBack(fs, moves, i);
      marker.Drop(fs);
      return static_cast<int>(i);
    }
  }
  try {
    Catalogue own;
    Catalogue* target = &catalogue;
    if (!catalogue.is_open()) {
      if (const int rc = own.Open(fs); rc != 0) throw platform::IoError(rc, kCatalogueName);
      target = &own;
    }
    target->Write(record, after);
    target->Flush();
  } catch (const platform::IoError&) {
    GiveBack(fs, moves, moves.size());
    if (marked) marker.Drop(fs);
    throw;
  }
  if (marked) marker.Drop(fs);
  return -1;
}

int FinishAbandonedRenames(const platform::DosFileSystem& fs, bool locked) {
  const std::vector<int32_t> records = MarkedRecords(fs, kMarkerPrefix);
  if (records.empty()) return 0;
  platform::FileLock lock;
  if (!locked) lock = LockCatalogue(fs);
  int finished = 0;
  for (const int32_t record : records) finished += Finish(fs, record) ? 1 : 0;
  return finished;
}

}  // namespace fv::docstore

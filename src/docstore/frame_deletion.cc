#include "docstore/frame_deletion.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include "docstore/catalogue.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"

namespace fv::docstore {

namespace {

namespace dos = platform::dos;
using platform::DosFile;
using platform::IoError;

constexpr int kLocationRecordSize = 4;
constexpr size_t kPrevFrameOffset = 1622, kNextFrameOffset = 1626;

// Temporary names beside the document's files; only one editor runs at a time.
std::string NewFramePath(const CatalogueEntry& e) { return e.directory + "NEWHDOC"; }
std::string NewLocationPath(const CatalogueEntry& e) { return e.directory + "NEWLOC"; }
std::string OldFrameTempPath(const CatalogueEntry& e) { return e.directory + "OLDHDOC.TMP"; }
std::string OldLocationTempPath(const CatalogueEntry& e) { return e.directory + "OLDLOC.TMP"; }

void OpenOrThrow(DosFile& file, const platform::DosFileSystem& fs, const std::string& path,
                 int record_size) {
  const int code = file.Open(fs, path, platform::OpenMode::kRead, record_size);
  if (code != dos::kOk) throw IoError(code, path);
}

void CreateOrThrow(DosFile& file, const platform::DosFileSystem& fs, const std::string& path,
                   int record_size) {
  const int code = file.Create(fs, path, record_size);
  if (code != dos::kOk) throw IoError(code, path);
}

// Puts a written file (or a directory's entries) on the disk, so that a rename that follows
// never names a file whose bytes are still in memory. A sync the system refuses is no error:
// the bytes are written, only not yet forced out.
void SyncToDisk(const std::string& host_path, bool directory) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void SyncFile(const platform::DosFileSystem& fs, const std::string& dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) == dos::kOk) SyncToDisk(host, false);
}

void SyncDirectoryOf(const platform::DosFileSystem& fs, const std::string& dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) != dos::kOk) return;
  std::filesystem::path dir = std::filesystem::path(host).parent_path();
  if (dir.empty()) dir = ".";
  SyncToDisk(dir.string(), true);
}

void CopyFile(const platform::DosFileSystem& fs, const std::string& from, const std::string& to) {
  DosFile in, out;
  OpenOrThrow(in, fs, from, 1);
  CreateOrThrow(out, fs, to, 1);
  std::vector<uint8_t> buffer(1 << 16);
  while (const size_t n = in.ReadBytes(buffer.data(), buffer.size())) {
    out.WriteBytes(buffer.data(), n);
  }
  out.Close();
  in.Close();
  SyncFile(fs, to);
}

void ReplaceOrThrow(const platform::DosFileSystem& fs, const std::string& from,
                    const std::string& to) {
  const int code = platform::ReplaceFile(fs, from, to);
  if (code != dos::kOk) throw IoError(code, to);
}

// Removes the temporary files of a pass that did not complete.
class TempFiles {
 public:
  TempFiles(const platform::DosFileSystem& fs, std::vector<std::string> paths)
      : fs_(fs), paths_(std::move(paths)) {}
  ~TempFiles() {
    for (const std::string& p : paths_) platform::EraseFile(fs_, p);
  }
  void Keep() { paths_.clear(); }

 private:
  const platform::DosFileSystem& fs_;
  std::vector<std::string> paths_;
};

}  // namespace

bool IsMarkedForDeletion(const FrameRecord& frame) {
  return !frame.lines[0].empty() && static_cast<uint8_t>(frame.lines[0][0]) == kDeletionMark;
}

std::string OldFrameFilePath(const CatalogueEntry& e) { return e.directory + "OLDHDOC"; }
std::string OldLocationFilePath(const CatalogueEntry& e) { return e.directory + "OLDLOC"; }

int32_t DeleteMarkedFrameRecords(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                                 const FrameDeletionHooks& hooks) {
  auto done = [&](std::string_view operation) {
    if (hooks.after_operation) hooks.after_operation(operation);
  };
  const std::string frame_path = FrameFilePath(e), location_path = LocationFilePath(e);
  const std::string new_frames = NewFramePath(e), new_locations = NewLocationPath(e);
  TempFiles temps(fs, {new_frames, new_locations, OldFrameTempPath(e), OldLocationTempPath(e)});

  // The remaining frames, renumbered, under a temporary name. Records are copied as bytes:
  // only the two ring fields change.
  int32_t next_number = 1;
  {
    DosFile old_file, new_file;
    OpenOrThrow(old_file, fs, frame_path, kFrameRecordSize);
    CreateOrThrow(new_file, fs, new_frames, kFrameRecordSize);
    done("create new frame file");
    std::array<uint8_t, kFrameRecordSize> record{};
    const int64_t records = old_file.RecordCount();
    if (records < 1) throw IoError(dos::kDiskReadError, frame_path);
    old_file.Seek(0);
    old_file.ReadRecord(record.data());
    new_file.WriteRecord(record.data());
    for (int32_t f = 1; f < records; ++f) {
      old_file.ReadRecord(record.data());
      // Line 1 is the counted string at the start of the record.
      const bool marked = record[0] > 0 && record[1] == kDeletionMark;
      int32_t written = 0;
      if (!marked) {
        EncodeInt32(record.data() + kPrevFrameOffset, next_number == 1 ? 1 : next_number - 1);
        EncodeInt32(record.data() + kNextFrameOffset, next_number + 1);
        new_file.WriteRecord(record.data());
        written = next_number++;
        done("write frame");
      }
      if (hooks.progress) hooks.progress(f, written);
    }
    new_file.Close();
    old_file.Close();
  }
  const int32_t frames_left = next_number - 1;
  if (frames_left == 0) return 0;  // a document keeps at least one frame
  SyncFile(fs, new_frames);
  done("write new frame file");

  {
    DosFile new_file;
    CreateOrThrow(new_file, fs, new_locations, kLocationRecordSize);
    const std::vector<uint8_t> zeros(static_cast<size_t>(next_number) * kLocationRecordSize, 0);
    new_file.WriteBytes(zeros.data(), zeros.size());
    new_file.Close();
  }
  SyncFile(fs, new_locations);
  done("write new location file");

  // The old files are copied, not renamed, so the document's names never stand empty.
  CopyFile(fs, frame_path, OldFrameTempPath(e));
  done("copy frame file");
  ReplaceOrThrow(fs, OldFrameTempPath(e), OldFrameFilePath(e));
  done("replace OLDHDOC");
  CopyFile(fs, location_path, OldLocationTempPath(e));
  done("copy location file");
  ReplaceOrThrow(fs, OldLocationTempPath(e), OldLocationFilePath(e));
  done("replace OLDLOC");

  // The frame file first: the old location file has a record (0) for every new frame too.
  ReplaceOrThrow(fs, new_frames, frame_path);
  done("replace frame file");
  ReplaceOrThrow(fs, new_locations, location_path);
  temps.Keep();
  SyncDirectoryOf(fs, frame_path);
  done("replace location file");
  return frames_left;
}

}  // namespace fv::docstore

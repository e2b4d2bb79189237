// DOS-style files: records, bytes and text lines, with DOS error codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"

namespace fv::platform {

enum class OpenMode { kRead, kWrite, kReadWrite };
// What Open takes: a regular file (or a symbolic link to one), or a character device too.
enum class OpenKind { kRegularOnly, kDevicesToo };

// Open and Create return a DOS code (0 = success) and never throw. Every other operation
// throws IoError with the DOS code and the file's DOS name when it fails, as a run-time
// error of the program would. Reads are buffered, so byte-at-a-time and line reads are
// cheap.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;

  // Anything but a regular file (a device, pipe, socket or directory, after symbolic links are
  // followed) is refused with 5 (access denied) and never opened, unless `kind` lets a device
  // through.
  [[nodiscard]] int Open(const DosFileSystem& fs, std::string_view dos_path, OpenMode mode,
                         int record_size = 1, OpenKind kind = OpenKind::kRegularOnly);
  // Creates the file empty, open for reading and writing. An existing file of the name is
  // replaced in one step by a new one (a read-only file is refused with 5, as DOS does); a
  // link planted under the name is replaced, never written through.
  [[nodiscard]] int Create(const DosFileSystem& fs, std::string_view dos_path, int record_size = 1);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  int record_size() const { return record_size_; }

  int64_t ByteSize();     // no more than the read limit, where there is one
  int64_t RecordCount();  // whole records: ByteSize / record size
  void Seek(int64_t record);
  int64_t Position();  // in records
  bool AtEof();
  // Reads end at byte `size` as if the file ended there (ByteSize says so too): a file that
  // grows while it is read (a log being written) is read as it was.
  void LimitReads(int64_t size);
  // Reads end where the file ends now: a reader of a whole file calls it once, after the open.
  void LimitReadsToSize() { LimitReads(ByteSize()); }
  // A regular file, not a device, pipe or socket.
  bool IsRegularFile();

  // Reads one whole record; a short or missing record throws IoError(100).
  void ReadRecord(void* buffer);
  // Writes are buffered; when one fails or comes up short on the disk, the file is cut back
  // to its whole records (nothing of a partial record stays) and IoError is thrown.
  void WriteRecord(const void* buffer);
  // Cuts the file to its first `records` records.
  void Truncate(int64_t records);
  // Reads up to n bytes; returns the number read (0 at the end).
  size_t ReadBytes(void* buffer, size_t n);
  void WriteBytes(const void* buffer, size_t n);
  int ReadByte();  // -1 at the end

  // Text: a line ends with CR LF, LF or CR. At most max_len bytes are kept; the rest of a
  // longer line is skipped. Returns false at the end of the file (no line read).
  bool ReadLine(std::string* line, size_t max_len = 255);
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);  // text then CR LF
  void Flush();

 private:
  void FillBuffer();
  void DropReadBuffer();
  // Puts bytes on the disk at `start`; a failed or short write cuts the file back to its
  // whole records and throws.
  void PutOnDisk(const uint8_t* data, size_t n, int64_t start);
  // The first `c` in the read buffer at or after rpos_ (rlen_ when there is none); the answer
  // is kept, so a file of lines ended by one kind of byte is not searched to the buffer's end
  // for the other one at every line.
  size_t NextInBuffer(uint8_t c, int64_t* cached);
  void Fail(int err) const;
  FileFault Fault(FileOperation op) const;
  void CheckOpen() const;
  void Reset();
  void CutToWholeRecords(int64_t write_start, int64_t write_end);

  // The hooks of the file system it was opened through, which its writes and close ask.
  std::shared_ptr<const FileHooks> hooks_;
  int fd_ = -1;
  bool readable_ = false, writable_ = false;
  std::string name_;
  int record_size_ = 1;
  std::vector<uint8_t> rbuf_;
  size_t rpos_ = 0, rlen_ = 0;
  int64_t rbuf_offset_ = 0;              // file offset of rbuf_[0]
  int64_t next_cr_ = -1, next_lf_ = -1;  // NextInBuffer's answers; -1: not known
  std::vector<uint8_t> wbuf_;
  int64_t wbuf_offset_ = 0;
  int64_t pos_ = 0;          // logical byte position
  int64_t read_limit_ = -1;  // none
};

// Room for large reads and writes that starts on a page: the copies to and from the page
// cache run fastest at an aligned place, and take the same time wherever the heap put it.
class PageBuffer {
 public:
  explicit PageBuffer(size_t size) : room_(size + kPage) {
    const auto at = reinterpret_cast<uintptr_t>(room_.data());
    data_ = room_.data() + (kPage - at % kPage) % kPage;
    size_ = size;
  }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t i) { return data_[i]; }
  uint8_t operator[](size_t i) const { return data_[i]; }

 private:
  static constexpr size_t kPage = 4096;
  std::vector<uint8_t> room_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Whole-file operations; each returns a DOS code.
int EraseFile(const DosFileSystem& fs, std::string_view dos_path);
// Never replaces an existing file: an existing `to` gives 5.
int RenameFile(const DosFileSystem& fs, std::string_view from, std::string_view to);
// `from` takes the name `to` in one atomic step, replacing `to` if it exists.
[[nodiscard]] int ReplaceFile(const DosFileSystem& fs, std::string_view from, std::string_view to);
bool FileExists(const DosFileSystem& fs, std::string_view dos_path);
// The whole file as it is at the open, in `bytes`; 0, or the open's DOS code (a read that fails
// throws IoError, as every read does).
[[nodiscard]] int ReadWholeFile(const DosFileSystem& fs, std::string_view dos_path,
                                std::string* bytes);
// Removes the empty files that Create made under a passing name in the folder of `dos_path`
// and that a killed program never gave their names.
void RemoveAbandonedCreations(const DosFileSystem& fs, std::string_view dos_path);
// Puts what was written to a closed file on the disk, so that a power loss after it takes
// another's name finds it whole; 0, or the DOS code (a file system without sync counts as
// done).
[[nodiscard]] int SyncFile(const DosFileSystem& fs, std::string_view dos_path);
bool DirectoryExists(const DosFileSystem& fs, std::string_view dos_path);

}  // namespace fv::platform

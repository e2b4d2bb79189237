// A document's frame file: record 0 the header frame, records 1.. the frames of the ring.
#pragma once

#include <cstdint>
#include <string_view>

#include "docstore/records.h"
#include "platform/dos_file.h"

namespace fv::docstore {

FrameRecord HeaderFrame();

class FrameFile {
 public:
  [[nodiscard]] int Open(const platform::DosFileSystem& fs, std::string_view path, bool writable);
  // Creates the file empty and writes the header frame as record 0. Returns the DOS code;
  // after a failure the file is not open, and not there when it was made.
  [[nodiscard]] int Create(const platform::DosFileSystem& fs, std::string_view path);
  void Close() { file_.Close(); }
  bool is_open() const { return file_.is_open(); }
  // Puts the frames written so far in the file (writes are buffered).
  void Flush() { file_.Flush(); }

  int32_t RecordCount();  // whole records
  int64_t ByteSize() { return file_.ByteSize(); }
  int32_t LastFrame() { return RecordCount() - 1; }
  // Throws IoError for a record beyond the end or a short record.
  FrameRecord Read(int32_t n);
  // Records first .. first + count - 1 as stored, undecoded, for scans over many frames.
  // Throws IoError for records beyond the end.
  void ReadRecords(int32_t first, int32_t count, uint8_t* out);
  // Writing record LastFrame() + 1 appends a frame.
  void Write(int32_t n, const FrameRecord& frame);

 private:
  platform::DosFile file_;
};

// Whether an open file can be a document's frame file: whole 1630-byte records (a partial
// one after the header frame and frame 1 is ignored, as the other files' partial tails are),
// and the header frame and the first frames with their fields in range (line count 0 to 20, line
// lengths up to 80, no negative frame numbers). A text file or anything else opened by
// mistake fails, and is refused before its bytes are shown as frames. Reads at most a few
// records.
bool LooksLikeFrameFile(FrameFile& frames);

}  // namespace fv::docstore

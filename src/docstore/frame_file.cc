#include "docstore/frame_file.h"

#include <algorithm>
#include <array>
#include <string>

namespace fv::docstore {

FrameRecord HeaderFrame() {
  FrameRecord f;
  const std::string blank(kLineWidth, ' ');
  f.lines[0] = blank;
  f.lines[1] = blank;
  f.lines[2] = "     This document was created with";
  f.lines[3] = blank;
  f.lines[4] = (std::string("     Folivane ") + kBanner).substr(0, kLineWidth);
  f.lines[5] = blank;
  f.line_count = 6;
  f.prev_frame = 0;
  f.next_frame = 0;
  return f;
}

int FrameFile::Open(const platform::DosFileSystem& fs, std::string_view path, bool writable) {
  file_.Close();
  return file_.Open(fs, path, writable ? platform::OpenMode::kReadWrite : platform::OpenMode::kRead,
                    kFrameRecordSize);
}

int FrameFile::Create(const platform::DosFileSystem& fs, std::string_view path) {
  file_.Close();
  const int rc = file_.Create(fs, path, kFrameRecordSize);
  if (rc != 0) return rc;
  try {
    Write(0, HeaderFrame());
    file_.Flush();
  } catch (const platform::IoError& err) {
    try {
      file_.Close();
    } catch (const platform::IoError&) {
    }
    // A file without its header would pass for a damaged one; none is left.
    platform::EraseFile(fs, path);
    return err.code();
  }
  return 0;
}

int32_t FrameFile::RecordCount() {
  // Frame numbers are 32-bit: records past the last one they can name are none.
  return static_cast<int32_t>(std::min<int64_t>(file_.RecordCount(), INT32_MAX));
}

FrameRecord FrameFile::Read(int32_t n) {
  // A frame number from a damaged ring or catalogue must not become a wild seek.
  if (n < 0 || n >= RecordCount()) {
    throw platform::IoError(platform::dos::kDiskReadError, file_.name());
  }
  std::array<uint8_t, kFrameRecordSize> r{};
  file_.Seek(n);
  file_.ReadRecord(r.data());
  return DecodeFrame(r.data());
}

void FrameFile::ReadRecords(int32_t first, int32_t count, uint8_t* out) {
  if (first < 0 || count < 0) throw platform::IoError(platform::dos::kDiskReadError, file_.name());
  const size_t bytes = static_cast<size_t>(count) * kFrameRecordSize;
  file_.Seek(first);
  if (file_.ReadBytes(out, bytes) < bytes) {
    throw platform::IoError(platform::dos::kDiskReadError, file_.name());
  }
}

void FrameFile::Write(int32_t n, const FrameRecord& frame) {
  const auto r = EncodeFrame(frame);
  file_.Seek(n);
  file_.WriteRecord(r.data());
}

bool LooksLikeFrameFile(FrameFile& frames) {
  // Enough records to tell a frame file from text whose size happens to be a multiple: two
  // bytes of text as a line count are at least 8224, a line length byte of a letter is
  // mostly above 80.
  constexpr int32_t kRecordsChecked = 4;
  constexpr size_t kLineStride = kLineWidth + 1;
  const int32_t count = frames.RecordCount();
  // A partial record after the first frame is a damaged tail, which is read as no record;
  // before it there is no document to read.
  if (frames.ByteSize() % kFrameRecordSize != 0 && count < 2) return false;
  const int32_t checked = count < kRecordsChecked ? count : kRecordsChecked;
  std::array<uint8_t, kFrameRecordSize> r{};
  for (int32_t n = 0; n < checked; ++n) {
    frames.ReadRecords(n, 1, r.data());
    for (int k = 0; k < kFrameLines; ++k) {
      if (r[static_cast<size_t>(k) * kLineStride] > kLineWidth) return false;
    }
    const FrameRecord f = DecodeFrame(r.data());
    if (f.line_count < 0 || f.line_count > kFrameLines) return false;
    // A previous or next frame beyond the file is a damaged ring, which the programs
    // refuse frame by frame; with numbers below 0 the record is not a frame at all.
    if (f.prev_frame < 0 || f.next_frame < 0) return false;
  }
  return true;
}

}  // namespace fv::docstore

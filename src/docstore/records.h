// Binary record layouts shared by every program: counted strings, catalogue entries and
// frame records, little-endian as on disk.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fv::docstore {

// A counted string field of capacity n at p: length byte, then n bytes. Decoding clips a
// length byte above n; encoding cuts the text to n and fills the unused bytes with blanks.
std::string DecodeStr(const uint8_t* p, int capacity);
void EncodeStr(uint8_t* p, int capacity, std::string_view text);

// Little-endian signed 32-bit integers as the records hold them.
void EncodeInt32(uint8_t* p, int32_t value);
int32_t DecodeInt32(const uint8_t* p);

constexpr int kCatalogueRecordSize = 411;
constexpr int kFrameRecordSize = 1630;
constexpr int kFrameLines = 20;
constexpr int kLineWidth = 80;

struct CatalogueEntry {
  std::string description;  // Str255
  std::string directory;    // Str128, ends with a backslash
  std::string frame_file;   // Str12, "12.DOC"
  std::string base_name;    // Str8
  int32_t start_frame = 0;
  bool operator==(const CatalogueEntry&) const = default;
};

std::array<uint8_t, kCatalogueRecordSize> EncodeEntry(const CatalogueEntry& entry);
CatalogueEntry DecodeEntry(const uint8_t* record);

struct FrameRecord {
  std::array<std::string, kFrameLines> lines;  // lines[0] is line 1
  int16_t line_count = 1;
  int32_t prev_frame = 0;
  int32_t next_frame = 0;
  bool operator==(const FrameRecord&) const = default;
};

// The lines of a frame that hold text: a damaged record may claim any line count, but only
// kFrameLines lines exist.
inline int LineCount(const FrameRecord& frame) {
  return frame.line_count < 0 ? 0 : std::min<int>(frame.line_count, kFrameLines);
}

std::array<uint8_t, kFrameRecordSize> EncodeFrame(const FrameRecord& frame);

// Where a frame record's fields stand: kFrameLines lines of a length byte and kLineWidth
// bytes, the line count (16 bits), the previous and the next frame.
constexpr int kFrameLineStride = kLineWidth + 1;
constexpr int kFrameLineCountAt = kFrameLines * kFrameLineStride;  // 1620
constexpr int kFramePrevAt = kFrameLineCountAt + 2;                // 1622
constexpr int kFrameNextAt = kFramePrevAt + 4;                     // 1626

// The fields of a frame record encoded in place, for writers that fill many records of one
// buffer without building a FrameRecord for each (the converter); inline, as they run for
// every line. `line` is 1-based; the text is cut to kLineWidth.
inline void EncodeFrameLine(uint8_t* record, int line, std::string_view text) {
  uint8_t* const p = record + (line - 1) * kFrameLineStride;
  const size_t len = std::min(text.size(), static_cast<size_t>(kLineWidth));
  p[0] = static_cast<uint8_t>(len);
  if (len > 0) std::memcpy(p + 1, text.data(), len);  // an empty view may have no data
  std::memset(p + 1 + len, ' ', kLineWidth - len);
}
// A line of no text: length 0 and blanks.
inline void EncodeBlankFrameLine(uint8_t* record, int line) {
  uint8_t* const p = record + (line - 1) * kFrameLineStride;
  p[0] = 0;
  std::memset(p + 1, ' ', kLineWidth);
}
// The lines of a stored record that hold text, as LineCount gives them for a decoded frame;
// inline, as the searches read it for every record.
inline int StoredLineCount(const uint8_t* record) {
  const auto count =
      static_cast<int16_t>(record[kFrameLineCountAt] | (record[kFrameLineCountAt + 1] << 8));
  return std::clamp<int>(count, 0, kFrameLines);
}
void EncodeFrameLinks(uint8_t* record, int16_t line_count, int32_t prev_frame, int32_t next_frame);
void EncodePrevFrame(uint8_t* record, int32_t prev_frame);
FrameRecord DecodeFrame(const uint8_t* record);

// The text after "Folivane " in the header records.
extern const char kBanner[];

}  // namespace fv::docstore

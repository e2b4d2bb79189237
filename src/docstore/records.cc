/*
 * Translates catalogue entries and frame records between structs and fixed-size byte records. The
 * entry and frame functions pair field offsets with the string and integer codecs, which build
 * numbers byte by byte, so the layout does not depend on the host's byte order. Callers must
 * supply buffers of full size, as no length is passed or checked.
 */
#include "docstore/records.h"

#include <algorithm>
#include <cstring>

namespace fv::docstore {

const char kBanner[] = "Hyperlinked Text Documents, version 1.0";

namespace {

// Catalogue record offsets.
constexpr int kDescriptionAt = 0, kDescriptionCap = 255;
// A field starts after the length byte and capacity of the one before: 0 + 1 + 255 = 256, then 256
// + 1 + 128 = 385; the last ends at 407 + 4 = 411, the record size.
constexpr int kDirectoryAt = 256, kDirectoryCap = 128;
constexpr int kFrameFileAt = 385, kFrameFileCap = 12;
constexpr int kBaseNameAt = 398, kBaseNameCap = 8;
constexpr int kStartFrameAt = 407;

// Frame record offsets.
constexpr int kLineCountAt = kFrameLineCountAt;
constexpr int kPrevFrameAt = kFramePrevAt;
constexpr int kNextFrameAt = kFrameNextAt;

void PutInt16(uint8_t* p, int16_t v) {
  // -2 becomes 0xFFFE and is stored as FE FF; GetInt16 turns that back into -2.
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t GetInt16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

void EncodeInt32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t DecodeInt32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

std::string DecodeStr(const uint8_t* p, int capacity) {
  // A damaged length byte of 200 in a field of 12 gives 12 characters, so the read stays inside
  // the field.
  const int len = std::min<int>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(len));
}

// Writes capacity + 1 bytes whatever the text: "AB" at capacity 8 gives 2, A, B and six blanks.
// The capacity must not exceed 255, the most a length byte holds.
void EncodeStr(uint8_t* p, int capacity, std::string_view text) {
  const size_t len = std::min(text.size(), static_cast<size_t>(capacity));
  p[0] = static_cast<uint8_t>(len);
  std::memcpy(p + 1, text.data(), len);
  std::memset(p + 1 + len, ' ', static_cast<size_t>(capacity) - len);
}

// Overlong fields are cut, so a decoded record can differ from `entry`; renaming.cc puts entries
// through this cut before comparing them with records.
std::array<uint8_t, kCatalogueRecordSize> EncodeEntry(const CatalogueEntry& entry) {
  std::array<uint8_t, kCatalogueRecordSize> r{};
  EncodeStr(r.data() + kDescriptionAt, kDescriptionCap, entry.description);
  EncodeStr(r.data() + kDirectoryAt, kDirectoryCap, entry.directory);
  EncodeStr(r.data() + kFrameFileAt, kFrameFileCap, entry.frame_file);
  EncodeStr(r.data() + kBaseNameAt, kBaseNameCap, entry.base_name);
  EncodeInt32(r.data() + kStartFrameAt, entry.start_frame);
  return r;
}

CatalogueEntry DecodeEntry(const uint8_t* record) {
  CatalogueEntry e;
  e.description = DecodeStr(record + kDescriptionAt, kDescriptionCap);
  e.directory = DecodeStr(record + kDirectoryAt, kDirectoryCap);
  e.frame_file = DecodeStr(record + kFrameFileAt, kFrameFileCap);
  e.base_name = DecodeStr(record + kBaseNameAt, kBaseNameCap);
  e.start_frame = DecodeInt32(record + kStartFrameAt);
  return e;
}

void EncodeFrameLinks(uint8_t* record, int16_t line_count, int32_t prev_frame, int32_t next_frame) {
  PutInt16(record + kLineCountAt, line_count);
  EncodeInt32(record + kPrevFrameAt, prev_frame);
  EncodeInt32(record + kNextFrameAt, next_frame);
}

// Changes only the four bytes from 1622, so a stored record keeps its text, line count and next
// frame.
void EncodePrevFrame(uint8_t* record, int32_t prev_frame) {
  EncodeInt32(record + kPrevFrameAt, prev_frame);
}

std::array<uint8_t, kFrameRecordSize> EncodeFrame(const FrameRecord& frame) {
  std::array<uint8_t, kFrameRecordSize> r{};
  for (int k = 0; k < kFrameLines; ++k) {
    EncodeFrameLine(r.data(), k + 1, frame.lines[static_cast<size_t>(k)]);
  }
  EncodeFrameLinks(r.data(), frame.line_count, frame.prev_frame, frame.next_frame);
  return r;
}

FrameRecord DecodeFrame(const uint8_t* record) {
  FrameRecord f;
  for (int k = 0; k < kFrameLines; ++k) {
    f.lines[static_cast<size_t>(k)] = DecodeStr(record + k * kFrameLineStride, kLineWidth);
  }
  // Kept as stored, even when negative or above 20; LineCount clips it for use.
  f.line_count = GetInt16(record + kLineCountAt);
  f.prev_frame = DecodeInt32(record + kPrevFrameAt);
  f.next_frame = DecodeInt32(record + kNextFrameAt);
  return f;
}

}  // namespace fv::docstore

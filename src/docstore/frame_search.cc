#include "docstore/frame_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "docstore/records.h"
#include "docstore/text_scan.h"

namespace fv::docstore {

namespace {

constexpr size_t kField = kFrameLineStride;  // a line's length byte and its 80 bytes
constexpr int32_t kChunkFrames = 64;         // records read at once
constexpr int kDenseHits = 160;  // places of the key byte in a record before a plain pass

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

class Needle {
 public:
  explicit Needle(std::string_view upper) : text_(upper), key_(RarestByte(upper)) {
    key_upper_ = static_cast<uint8_t>(text_[key_]);
    key_lower_ =
        key_upper_ >= 'A' && key_upper_ <= 'Z' ? static_cast<uint8_t>(key_upper_ + 32) : key_upper_;
  }

  // The first occurrence in lines 1..count of a stored record: sets the line and the column
  // and returns true.
  bool FindIn(const uint8_t* record, int count, int* row, int* col) const {
    const size_t m = text_.size();
    if (m == 0 || m > static_cast<size_t>(kLineWidth) || count <= 0) return false;
    const uint8_t* const end = record + static_cast<size_t>(count) * kField;
    const uint8_t* from = record + 1 + key_;
    const uint8_t* up = Next(from, end, key_upper_);
    const uint8_t* low = key_lower_ == key_upper_ ? nullptr : Next(from, end, key_lower_);
    // Both spellings of the key byte are visited in the order they stand, so the first hit
    // is the first occurrence of the first line that holds the text.
    int hits = 0;
    while (up != nullptr || low != nullptr) {
      const bool take_up = low == nullptr || (up != nullptr && up < low);
      const uint8_t* p = take_up ? up : low;
      const size_t at = static_cast<size_t>(p - record);
      const size_t line = at / kField;
      // Where the key byte is common after all, one pass over the lines costs less than a
      // jump to each of its places. Every place before this one has been tried.
      if (++hits > kDenseHits) return FindInLines(record, count, line, row, col);
      const size_t text_at = line * kField + 1;
      const size_t length = std::min<size_t>(record[line * kField], kLineWidth);
      if (at >= text_at + key_) {
        const size_t start = at - key_;
        if (start + m <= text_at + length && Matches(record + start)) {
          *row = static_cast<int>(line) + 1;
          *col = static_cast<int>(start - text_at) + 1;
          return true;
        }
      }
      if (take_up) {
        up = Next(p + 1, end, key_upper_);
      } else {
        low = Next(p + 1, end, key_lower_);
      }
    }
    return false;
  }

 private:
  // The first occurrence in lines first + 1 .. count, looked for place by place.
  bool FindInLines(const uint8_t* record, int count, size_t first, int* row, int* col) const {
    const size_t m = text_.size();
    for (size_t line = first; line < static_cast<size_t>(count); ++line) {
      const uint8_t* text = record + line * kField + 1;
      const size_t length = std::min<size_t>(text[-1], kLineWidth);
      for (size_t start = 0; start + m <= length; ++start) {
        const uint8_t k = text[start + key_];
        if ((k == key_upper_ || k == key_lower_) && Matches(text + start)) {
          *row = static_cast<int>(line) + 1;
          *col = static_cast<int>(start) + 1;
          return true;
        }
      }
    }
    return false;
  }

  static const uint8_t* Next(const uint8_t* from, const uint8_t* end, uint8_t c) {
    if (from >= end) return nullptr;
    return static_cast<const uint8_t*>(std::memchr(from, c, static_cast<size_t>(end - from)));
  }

  bool Matches(const uint8_t* p) const {
    for (size_t j = 0; j < text_.size(); ++j) {
      if (Upper(p[j]) != static_cast<uint8_t>(text_[j])) return false;
    }
    return true;
  }

  std::string_view text_;
  size_t key_ = 0;
  uint8_t key_upper_ = 0, key_lower_ = 0;
};

}  // namespace

FrameSearchResult SearchFrameText(FrameFile& frames, int32_t after, std::string_view upper_text,
                                  const std::function<bool()>& stop) {
  using Outcome = FrameSearchResult::Outcome;
  FrameSearchResult result;
  const Needle needle(upper_text);
  const int32_t last = frames.is_open() ? frames.LastFrame() : 0;
  platform::PageBuffer chunk(static_cast<size_t>(kChunkFrames) * kFrameRecordSize);
  int32_t f = std::max<int32_t>(after, 0) + 1;
  while (f <= last) {
    const int32_t n = std::min(kChunkFrames, last - f + 1);
    frames.ReadRecords(f, n, chunk.data());
    for (int32_t i = 0; i < n; ++i, ++f) {
      const uint8_t* record = chunk.data() + static_cast<size_t>(i) * kFrameRecordSize;
      const int count = StoredLineCount(record);
      int row = 0, col = 0;
      const bool found = needle.FindIn(record, count, &row, &col);
      // The lines before the find, or all of them, were examined in vain: each one gives the
      // keyboard its look.
      const int examined = found ? row - 1 : count;
      for (int k = 0; k < examined; ++k) {
        if (stop()) {
          result.outcome = Outcome::kStopped;
          result.frame = f;
          return result;
        }
      }
      if (found) {
        result.outcome = Outcome::kFound;
        result.frame = f;
        result.row = row;
        result.col = col;
        return result;
      }
    }
  }
  return result;
}

}  // namespace fv::docstore

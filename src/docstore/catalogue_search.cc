#include "docstore/catalogue_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "docstore/text_scan.h"

namespace fv::docstore {

namespace {

constexpr size_t kRecord = kFrameRecordSize;
constexpr size_t kField = kLineWidth + 1;              // a line's length byte and its 80 bytes
constexpr size_t kLineCountAt = kFrameLines * kField;  // the line count after the 20 lines
constexpr int32_t kChunkFrames = 64;                   // records read at once
constexpr size_t kNone = static_cast<size_t>(-1);

constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}();

int StoredLineCount(const uint8_t* record) {
  const auto count = static_cast<int16_t>(record[kLineCountAt] | (record[kLineCountAt + 1] << 8));
  return std::clamp<int>(count, 0, kFrameLines);
}

size_t Find(const uint8_t* base, size_t from, size_t end, uint8_t c) {
  if (from >= end) return kNone;
  const void* p = std::memchr(base + from, c, end - from);
  return p == nullptr ? kNone : static_cast<size_t>(static_cast<const uint8_t*>(p) - base);
}

std::string PathOf(const EntryPath& path, const CatalogueEntry& e) {
  return path ? path(e) : FrameFilePath(e);
}

}  // namespace

CatalogueSearch::CatalogueSearch(const platform::DosFileSystem& fs, Catalogue& catalogue,
                                 std::string_view upper_text, EntryPath path)
    : fs_(fs),
      catalogue_(catalogue),
      text_(upper_text),
      entry_path_(std::move(path)),
      chunk_(static_cast<size_t>(kChunkFrames) * kRecord) {
  records_ = std::min<int32_t>(catalogue_.Count(), INT16_MAX + 1);
  key_ = RarestByte(text_);
  key_upper_ = text_.empty() ? 0 : static_cast<uint8_t>(text_[key_]);
  key_lower_ =
      key_upper_ >= 'A' && key_upper_ <= 'Z' ? static_cast<uint8_t>(key_upper_ + 32) : key_upper_;
}

CatalogueSearch::~CatalogueSearch() { frames_.Close(); }

CatalogueSearch::Step CatalogueSearch::Next(const std::function<bool()>& stop) {
  // A text no line can hold is found nowhere; the documents need not be read for that.
  if (text_.empty() || text_.size() > static_cast<size_t>(kLineWidth)) return Step::kEnd;
  while (true) {
    if (frames_.is_open()) {
      if (FindInChunk()) return Step::kHit;
      if (next_frame_ > last_frame_) {
        frames_.Close();
        continue;
      }
      if (stop && stop()) return Step::kStopped;
      if (!ReadChunk()) return Step::kFault;
      continue;
    }
    if (record_ + 1 >= records_) return Step::kEnd;
    if (record_ > 0 && stop && stop()) return Step::kStopped;
    Step step = Step::kEnd;
    if (OpenNextDocument(&step)) continue;
    return step;
  }
}

// Takes the next record; true when the search goes on (a deleted entry, or a document
// opened), false with *step set when a fault is to be told.
bool CatalogueSearch::OpenNextDocument(Step* step) {
  ++record_;
  entry_ = catalogue_.Read(record_);
  chunk_count_ = 0;
  scan_at_ = 0;
  if (IsDeleted(entry_)) return true;
  path_ = PathOf(entry_path_, entry_);
  fault_code_ = frames_.Open(fs_, path_, false);
  if (fault_code_ == 0) {
    try {
      if (!LooksLikeFrameFile(frames_)) fault_code_ = kNotFrameFile;
      last_frame_ = frames_.LastFrame();
    } catch (const platform::IoError& e) {
      fault_code_ = e.code();
    }
  }
  if (fault_code_ != 0) {
    frames_.Close();
    *step = Step::kFault;
    return false;
  }
  next_frame_ = 1;
  return true;
}

bool CatalogueSearch::ReadChunk() {
  const int32_t n = std::min(kChunkFrames, last_frame_ - next_frame_ + 1);
  try {
    frames_.ReadRecords(next_frame_, n, chunk_.data());
  } catch (const platform::IoError& e) {
    // What was found before the damage stays found; the rest of the file is given up.
    fault_code_ = e.code();
    frames_.Close();
    chunk_count_ = 0;
    return false;
  }
  chunk_first_ = next_frame_;
  chunk_count_ = n;
  next_frame_ += n;
  scan_at_ = 0;
  return true;
}

// Runs over the piece for the places of the key byte (both spellings, in the order they
// stand, so the first place of a line is found first) and checks the text only there.
bool CatalogueSearch::FindInChunk() {
  if (chunk_count_ <= 0) return false;
  const uint8_t* const base = chunk_.data();
  const size_t end = static_cast<size_t>(chunk_count_) * kRecord;
  const size_t m = text_.size();
  const auto* const text = reinterpret_cast<const uint8_t*>(text_.data());
  const bool two = key_lower_ != key_upper_;
  size_t at = scan_at_;
  size_t up = Find(base, at, end, key_upper_);
  size_t low = two ? Find(base, at, end, key_lower_) : kNone;
  while (true) {
    const size_t q = std::min(up, low);
    if (q == kNone) break;
    const size_t r = q / kRecord;
    const size_t off = q - r * kRecord;
    const size_t line = off / kField;
    const size_t pos = off - line * kField;  // 1..80 inside the text field
    size_t skip_to = q + 1;
    if (off < kLineCountAt && pos >= 1 + key_) {
      const uint8_t* const record = base + r * kRecord;
      if (line < static_cast<size_t>(StoredLineCount(record))) {
        const uint8_t* const field = record + line * kField;
        const size_t length = std::min<size_t>(field[0], kLineWidth);
        const size_t start = pos - 1 - key_;
        if (start + m <= length) {
          const uint8_t* s = field + 1 + start;
          size_t j = 0;
          while (j < m && kUpper[s[j]] == text[j]) ++j;
          if (j == m) {
            hit_.record = record_;
            hit_.frame = chunk_first_ + static_cast<int32_t>(r);
            hit_.row = static_cast<uint8_t>(line + 1);
            hit_.col = static_cast<uint8_t>(start + 1);
            // One find per line: the scan goes on at the next line.
            scan_at_ = r * kRecord + (line + 1) * kField;
            return true;
          }
        } else if (pos > length) {
          skip_to = r * kRecord + (line + 1) * kField;  // the leftovers after the line's text
        }
      } else {
        skip_to = (r + 1) * kRecord;  // lines past the line count hold nothing
      }
    } else if (off >= kLineCountAt) {
      skip_to = (r + 1) * kRecord;
    }
    if (up != kNone && up < skip_to) up = Find(base, skip_to, end, key_upper_);
    if (low != kNone && low < skip_to) low = Find(base, skip_to, end, key_lower_);
  }
  scan_at_ = end;
  return false;
}

std::string_view CatalogueSearch::line() const {
  if (hit_.row < 1 || hit_.frame < chunk_first_ || hit_.frame >= chunk_first_ + chunk_count_) {
    return {};
  }
  const uint8_t* field = chunk_.data() + static_cast<size_t>(hit_.frame - chunk_first_) * kRecord +
                         static_cast<size_t>(hit_.row - 1) * kField;
  return {reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], kLineWidth)};
}

CatalogueHitReader::CatalogueHitReader(const platform::DosFileSystem& fs, Catalogue& catalogue,
                                       EntryPath path)
    : fs_(fs), catalogue_(catalogue), entry_path_(std::move(path)) {}

bool CatalogueHitReader::Read(const CatalogueHit& hit, std::string* description,
                              std::string* line) {
  try {
    if (hit.record != record_) {
      frames_.Close();
      open_ = false;
      record_ = hit.record;
      description_.clear();
      if (hit.record <= 0 || hit.record >= catalogue_.Count()) return false;
      const CatalogueEntry e = catalogue_.Read(hit.record);
      description_ = e.description;
      open_ = frames_.Open(fs_, PathOf(entry_path_, e), false) == 0;
    }
    *description = description_;
    line->clear();
    if (!open_ || hit.frame < 1 || hit.frame > frames_.LastFrame()) return false;
    const FrameRecord frame = frames_.Read(hit.frame);
    if (hit.row < 1 || hit.row > LineCount(frame)) return false;
    *line = frame.lines[hit.row - 1];
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

}  // namespace fv::docstore

#include "docstore/catalogue_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "docstore/text_scan.h"

namespace fv::docstore {

namespace {

constexpr size_t kRecord = kFrameRecordSize;
constexpr size_t kField = kFrameLineStride;         // a line's length byte and its 80 bytes
constexpr size_t kLineCountAt = kFrameLineCountAt;  // the line count after the 20 lines
constexpr int32_t kChunkFrames = 64;                // records read at once

constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}();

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
  // The probes: the text's rarest byte and the next rarest (the same one for a text of one).
  probe_a_ = RarestByte(text_);
  probe_b_ = probe_a_;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (i == probe_a_) continue;
    if (probe_b_ == probe_a_ || Commonness(static_cast<uint8_t>(text_[i])) <
                                    Commonness(static_cast<uint8_t>(text_[probe_b_]))) {
      probe_b_ = i;
    }
  }
  const auto fold = [this](size_t at, uint8_t* mask, uint8_t* want) {
    const uint8_t c = text_.empty() ? 0 : static_cast<uint8_t>(text_[at]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    *mask = letter ? 0x20 : 0;
    *want = letter ? static_cast<uint8_t>(c | 0x20) : c;
  };
  fold(probe_a_, &fold_a_, &want_a_);
  fold(probe_b_, &fold_b_, &want_b_);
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

namespace {

// Sixteen bytes at a time: the scan compares two bytes of the text at each of sixteen places
// at once, case folded by setting bit 5 where the text's byte is a letter (only A..Z and a..z
// meet a letter's lower case that way), and looks closer only where both match.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 Load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Bytes16 Splat(uint8_t c) {
  Bytes16 v;
  std::memset(&v, c, sizeof v);
  return v;
}

}  // namespace

// Looks for the text from scan_at_ on. Every place the two probe bytes allow is checked
// against the frame's fields: inside a line of the line count, wholly within its text.
bool CatalogueSearch::FindInChunk() {
  if (chunk_count_ <= 0) return false;
  const uint8_t* const base = chunk_.data();
  const size_t end = static_cast<size_t>(chunk_count_) * kRecord;
  const size_t m = text_.size();
  const size_t last_start = end - m;
  const size_t far = std::max(probe_a_, probe_b_);
  const Bytes16 mask_a = Splat(fold_a_), want_a = Splat(want_a_);
  const Bytes16 mask_b = Splat(fold_b_), want_b = Splat(want_b_);
  const auto probe = [&](size_t at) {
    return ((Load16(base + at + probe_a_) | mask_a) == want_a) &
           ((Load16(base + at + probe_b_) | mask_b) == want_b);
  };
  using Matches16 = decltype(probe(0));
  const auto any = [](const Matches16& v) {
    uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  };
  // The places of one block of 16 that both probes allow, checked closer.
  const auto check = [&](size_t at, const Matches16& eq) {
    for (size_t k = 0; k < 16 && at + k <= last_start; ++k) {
      if (eq[k] != 0 && IsFind(at + k)) return true;
    }
    return false;
  };
  size_t s = scan_at_;
  // Four blocks at a time, looked at closer only when one of them has a place.
  while (s + far + 64 <= end && s <= last_start) {
    const Matches16 e0 = probe(s), e1 = probe(s + 16), e2 = probe(s + 32), e3 = probe(s + 48);
    if (any(e0 | e1 | e2 | e3)) {
      if (check(s, e0) || check(s + 16, e1) || check(s + 32, e2) || check(s + 48, e3)) {
        return true;
      }
    }
    s += 64;
  }
  while (s + far + 16 <= end && s <= last_start) {
    const Matches16 e = probe(s);
    if (any(e) && check(s, e)) return true;
    s += 16;
  }
  // The last places of the piece, one at a time.
  for (; s <= last_start; ++s) {
    if ((base[s + probe_a_] | fold_a_) == want_a_ && (base[s + probe_b_] | fold_b_) == want_b_ &&
        IsFind(s)) {
      return true;
    }
  }
  scan_at_ = end;
  return false;
}

bool CatalogueSearch::IsFind(size_t start) {
  const uint8_t* const base = chunk_.data();
  const size_t r = start / kRecord;
  const size_t off = start - r * kRecord;
  if (off >= kLineCountAt) return false;
  const size_t line = off / kField;
  const size_t pos = off - line * kField;  // 1..80 inside the text field, 0 its length byte
  if (pos == 0) return false;
  const uint8_t* const record = base + r * kRecord;
  if (line >= static_cast<size_t>(StoredLineCount(record))) return false;
  const uint8_t* const field = record + line * kField;
  const size_t m = text_.size();
  if (pos - 1 + m > std::min<size_t>(field[0], kLineWidth)) return false;
  const auto* const text = reinterpret_cast<const uint8_t*>(text_.data());
  for (size_t j = 0; j < m; ++j) {
    if (kUpper[field[pos + j]] != text[j]) return false;
  }
  hit_.record = record_;
  hit_.frame = chunk_first_ + static_cast<int32_t>(r);
  hit_.row = static_cast<uint8_t>(line + 1);
  hit_.col = static_cast<uint8_t>(pos);
  // One find per line: the scan goes on at the next line.
  scan_at_ = r * kRecord + (line + 1) * kField;
  return true;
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

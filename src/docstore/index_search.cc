#include "docstore/index_search.h"

#include <string.h>  // memmem, memrchr

#include <algorithm>
#include <cstring>
#include <vector>

#include "docstore/text_scan.h"
#include "strings/strings.h"

namespace fv::docstore {

namespace {

constexpr size_t kChunk = 256 * 1024;

// The texts the scan below does not take, line by line: an empty one is in the first line,
// and one that holds a line end is in none.
bool FindLineByLine(platform::DosFile& file, std::string_view upper, std::string* line) {
  while (file.ReadLine(line, kIndexLineMax)) {
    if (line->find(upper) != std::string::npos) return true;
  }
  return false;
}

// The last carriage return or line feed in [from, to), or nullptr.
const char* LastLineEnd(const char* from, const char* to) {
  const auto* cr = static_cast<const char*>(memrchr(from, '\r', static_cast<size_t>(to - from)));
  const auto* lf = static_cast<const char*>(memrchr(from, '\n', static_cast<size_t>(to - from)));
  if (cr == nullptr) return lf;
  return lf == nullptr ? cr : std::max(cr, lf);
}

// The first carriage return or line feed in [from, to), or `to`.
const char* FirstLineEnd(const char* from, const char* to) {
  const auto n = static_cast<size_t>(to - from);
  const auto* cr = static_cast<const char*>(std::memchr(from, '\r', n));
  const auto* lf = static_cast<const char*>(std::memchr(from, '\n', n));
  if (cr == nullptr) return lf == nullptr ? to : lf;
  return lf == nullptr ? cr : std::min(cr, lf);
}

// Reads the file in large pieces and looks for the text in the bytes as they stand, not line
// by line: only where it is found is the line around it looked at. Any CR or LF ends a line
// here (the empty line between CR and LF holds nothing), which finds the same lines as
// ReadLine's rule.
class IndexScan {
 public:
  IndexScan(platform::DosFile& file, std::string_view text)
      : file_(file), text_(text), key_(RarestByte(text)), buf_(kChunk), base_(file.Position()) {}

  bool Find(std::string* line) {
    while (true) {
      Read();
      const char* const b = reinterpret_cast<const char*>(buf_.data());
      // The lines that end in the buffer, or all of it at the end of the file; the buffer
      // always starts with a line.
      size_t whole = n_;
      if (!eof_) {
        const char* last = LastLineEnd(b, b + n_);
        whole = last == nullptr ? 0 : static_cast<size_t>(last - b) + 1;
      }
      if (whole == 0 && !eof_) {
        // One line fills the buffer: only its first bytes count.
        const size_t kept = std::min(n_, kIndexLineMax);
        const bool found = memmem(b, kept, text_.data(), text_.size()) != nullptr;
        if (found) line->assign(b, kept);
        const size_t end = PassToLineEnd();
        if (found) {
          StandAfter(end);
          return true;
        }
        Keep(std::min(end + 1, n_));
        continue;
      }
      for (size_t at = 0; at < whole;) {
        const char* hit = FindText(b + at, b + whole);
        if (hit == nullptr) break;
        const char* start = LastLineEnd(b + at, hit);
        start = start == nullptr ? b + at : start + 1;
        const char* end = FirstLineEnd(hit + text_.size(), b + whole);
        const size_t kept = std::min(static_cast<size_t>(end - start), kIndexLineMax);
        if (hit + text_.size() <= start + kept) {
          line->assign(start, kept);
          StandAfter(static_cast<size_t>(end - b));
          return true;
        }
        at = static_cast<size_t>(end - b) + 1;  // later in that line is further past the cut
      }
      if (eof_) {
        file_.Seek(base_ + static_cast<int64_t>(n_));
        return false;
      }
      Keep(whole);
    }
  }

 private:
  // The first place of the text in [from, to): memchr runs to the text's rarest byte and the
  // rest is compared there; when such places come too thick, memmem takes over.
  const char* FindText(const char* from, const char* to) const {
    const size_t m = text_.size();
    if (static_cast<size_t>(to - from) < m) return nullptr;
    const char* const last = to - m;  // the last place the text can start
    size_t misses = 0;
    for (const char* p = from + key_; p <= last + key_;) {
      const auto* c = static_cast<const char*>(
          std::memchr(p, text_[key_], static_cast<size_t>(last + key_ - p) + 1));
      if (c == nullptr) return nullptr;
      const char* start = c - key_;
      if (std::memcmp(start, text_.data(), m) == 0) return start;
      if (++misses > 16 && misses * 256 > static_cast<size_t>(c - from)) {
        return static_cast<const char*>(
            memmem(start + 1, static_cast<size_t>(to - start - 1), text_.data(), m));
      }
      p = c + 1;
    }
    return nullptr;
  }

  // Fills the buffer after what it keeps.
  void Read() {
    if (eof_) return;
    const size_t room = buf_.size() - n_;
    const size_t got = file_.ReadBytes(buf_.data() + n_, room);
    n_ += got;
    eof_ = got < room;
  }

  // Drops the buffer's bytes before `at`.
  void Keep(size_t at) {
    std::memmove(buf_.data(), buf_.data() + at, n_ - at);
    base_ += static_cast<int64_t>(at);
    n_ -= at;
  }

  // Reads on to the end of the line the buffer starts with; returns the buffer offset of
  // its line end, or n_ when the file ends first.
  size_t PassToLineEnd() {
    while (true) {
      const char* const b = reinterpret_cast<const char*>(buf_.data());
      const char* end = FirstLineEnd(b, b + n_);
      if (end < b + n_) return static_cast<size_t>(end - b);
      if (eof_) return n_;
      Keep(n_);
      Read();
    }
  }

  // The file is made to stand after the line whose end is at buffer offset `end` (a CR, an
  // LF, or n_ for the end of the file), with a CR's LF.
  void StandAfter(size_t end) {
    int64_t after = base_ + static_cast<int64_t>(end);
    if (end < n_) {
      ++after;
      if (buf_[end] == '\r') {
        if (end + 1 < n_) {
          if (buf_[end + 1] == '\n') ++after;
        } else if (!eof_) {
          file_.Seek(after);
          if (file_.ReadByte() == '\n') ++after;
        }
      }
    }
    file_.Seek(after);
  }

  platform::DosFile& file_;
  std::string_view text_;
  size_t key_;  // where the text's rarest byte stands in it
  platform::PageBuffer buf_;
  size_t n_ = 0;      // bytes in the buffer
  int64_t base_ = 0;  // where buf_[0] stands in the file
  bool eof_ = false;  // the file has given all it has
};

}  // namespace

bool FindIndexLine(platform::DosFile& file, std::string_view search, std::string* line) {
  // An index that grows while it is searched (or never ends) is searched as it was.
  file.LimitReadsToSize();
  // Upper-cased once here rather than for every line read.
  const std::string upper = strings::UpperCase(search);
  if (upper.empty() || upper.find_first_of("\r\n") != std::string::npos ||
      file.record_size() != 1) {
    return FindLineByLine(file, upper, line);
  }
  return IndexScan(file, upper).Find(line);
}

}  // namespace fv::docstore

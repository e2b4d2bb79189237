// The little-endian numbers and counted strings of the files this system writes for itself
// (the session journal, the renumbering marker), and the checksum that tells a whole one
// from one cut short or changed by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fv::docstore::codec {

// FNV-1a.
inline uint32_t Checksum(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
inline void PutString(std::string& out, std::string_view s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out.append(s);
}

// Reads them back; every read is false once the bytes run out or a length passes `max`.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U32(uint32_t* v) {
    if (bytes_.size() - pos_ < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) {
      *v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    }
    pos_ += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool Byte(uint8_t* v) {
    if (pos_ >= bytes_.size()) return false;
    *v = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool Bytes(size_t n, std::string_view* out) {
    if (bytes_.size() - pos_ < n) return false;
    *out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool String(std::string* s, uint32_t max) {
    uint32_t n = 0;
    std::string_view v;
    if (!U32(&n) || n > max || !Bytes(n, &v)) return false;
    s->assign(v);
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// A whole file of this kind: its magic, the body's size and checksum, then the body.
inline std::string Sealed(std::string_view magic, std::string_view body) {
  std::string out(magic);
  PutU32(out, static_cast<uint32_t>(body.size()));
  PutU32(out, Checksum(body));
  out.append(body);
  return out;
}

// The body of Sealed's bytes; nothing when the magic differs or the body is not whole.
inline std::optional<std::string_view> Unsealed(std::string_view magic, std::string_view bytes) {
  if (bytes.substr(0, magic.size()) != magic) return std::nullopt;
  bytes.remove_prefix(magic.size());
  Reader head(bytes);
  uint32_t size = 0, sum = 0;
  if (!head.U32(&size) || !head.U32(&sum)) return std::nullopt;
  bytes.remove_prefix(8);
  if (bytes.size() != size || Checksum(bytes) != sum) return std::nullopt;
  return bytes;
}

}  // namespace fv::docstore::codec

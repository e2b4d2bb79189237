// What the scans that look for a text in many bytes at once share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fv::docstore {

// How often a byte appears in ordinary text, roughly: a scan runs over the rarest byte of the
// text it looks for and checks the rest only where that one stands.
inline int Commonness(uint8_t c) {
  static constexpr char kByFrequency[] = " ETAOINSHRDLCUMWFGYPBVKJXQZ";  // most common first
  if (const char* p = std::strchr(kByFrequency, c); p != nullptr && c != 0) {
    return 100 - static_cast<int>(p - kByFrequency);
  }
  if (c >= '0' && c <= '9') return 85;
  if (c == '.' || c == ',') return 80;
  return 0;
}

// Where the rarest byte of `text` stands in it (the first of equals).
inline size_t RarestByte(std::string_view text) {
  size_t key = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (Commonness(static_cast<uint8_t>(text[i])) < Commonness(static_cast<uint8_t>(text[key]))) {
      key = i;
    }
  }
  return key;
}

}  // namespace fv::docstore

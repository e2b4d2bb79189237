// ASCII letter case, the only case DOS names and environment names know about: bytes above
// 127 are code page 437 characters and stay as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace fv::platform {

constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace fv::platform

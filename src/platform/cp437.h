// Code page 437: the glyph of every byte, and the byte of a Unicode character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fv::platform {

// The Unicode code point shown for a byte (0 shows as a blank, 1-31 as the PC glyphs,
// 127 as a house).
char32_t Cp437ToUnicode(uint8_t byte);
// The byte for a code point, if code page 437 has it (ASCII maps to itself).
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);
// The UTF-8 character at the start of `s` (not empty). Broken: a byte that cannot start a
// character, a missing continuation byte, an overlong form, a surrogate or a value past
// U+10FFFF. Incomplete: a well-begun character that `s` ends within.
struct Utf8Char {
  enum class Kind { kChar, kIncomplete, kBroken };
  Kind kind = Kind::kBroken;
  char32_t code_point = 0;
  size_t length = 0;  // bytes of a kChar
};
Utf8Char DecodeUtf8(std::string_view s);
// Conversions of whole texts; characters code page 437 lacks become '?'.
std::string Cp437ToUtf8(std::string_view bytes);
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace fv::platform

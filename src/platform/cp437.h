// Code page 437: the glyph of every byte, and the byte of a Unicode character.
#pragma once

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
// Conversions of whole texts; characters code page 437 lacks become '?'.
std::string Cp437ToUtf8(std::string_view bytes);
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace fv::platform

// String helpers; every result is at most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fv::strings {

constexpr size_t kMaxString = 255;

std::string Spaces(int n);
std::string UpperCase(std::string_view s);
std::string LeftText(std::string_view s, int n);
std::string RightText(std::string_view s, int n);
std::string MidText(std::string_view s, int index, int count);
std::string TrimTrailingBlanks(std::string_view s);

// Text to number: a decimal integer after optional leading blanks; anything that is not
// entirely a valid 32-bit number gives 0.
int32_t TextToNumber(std::string_view s);
// Decimal, no leading zeros or blanks.
std::string NumberText(int64_t n);
// A count and its noun: "1 frame", "3 frames" (`noun` is the singular; "s" makes the plural).
std::string Counted(int64_t n, std::string_view noun);

}  // namespace fv::strings

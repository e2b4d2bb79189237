/*
 * Cuts, converts and builds short texts, with the cutting functions applying the shared cap as
 * their last step. Lengths are signed, so zero or less is turned away before the cast to size_t,
 * where a negative number would become huge.
 */
#include "strings/strings.h"

#include <algorithm>
#include <charconv>

#include "platform/ascii.h"

namespace fv::strings {

namespace {
std::string Capped(std::string_view s) { return std::string(s.substr(0, kMaxString)); }
}  // namespace

std::string Spaces(int n) {
  if (n <= 0) return {};
  return std::string(std::min<size_t>(static_cast<size_t>(n), kMaxString), ' ');
}

std::string UpperCase(std::string_view s) {
  std::string out = Capped(s);
  for (char& c : out) c = platform::UpperAscii(c);
  return out;
}

std::string LeftText(std::string_view s, int n) {
  if (n <= 0) return {};
  return Capped(s.substr(0, static_cast<size_t>(n)));
}

std::string RightText(std::string_view s, int n) {
  if (n <= 0) return {};
  const size_t count = std::min(s.size(), static_cast<size_t>(n));
  return Capped(s.substr(s.size() - count));
}

std::string MidText(std::string_view s, int index, int count) {
  // An index below 1 counts as 1 and does not shorten count: ("abcdef", 3, 2) gives "cd" and
  // ("abcdef", -4, 2) gives "ab".
  if (index < 1) index = 1;
  const size_t start = static_cast<size_t>(index - 1);
  if (count <= 0 || start >= s.size()) return {};
  return Capped(s.substr(start, static_cast<size_t>(count)));
}

std::string TrimTrailingBlanks(std::string_view s) {
  const size_t last = s.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  return Capped(s.substr(0, last + 1));
}

int32_t TextToNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string_view digits = s.substr(i);
  // from_chars takes a minus sign but not a plus.
  if (!digits.empty() && digits[0] == '+') {
    digits.remove_prefix(1);
    // Without this test "+-5" would leave "-5" for from_chars and come out as -5.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) return 0;
  }
  if (digits.empty()) return 0;
  int32_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // Both tests are needed: "12 " converts but leaves its trailing blank unread, while "2147483648"
  // is read to the end but is out of range.
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

std::string NumberText(int64_t n) { return std::to_string(n); }

std::string Counted(int64_t n, std::string_view noun) {
  std::string out = NumberText(n) + " ";
  out.append(noun);
  if (n != 1) out += 's';
  return out;
}

}  // namespace fv::strings

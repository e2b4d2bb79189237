// Code page 437 glyphs: one table of all 256 bytes; the reverse map is built from it.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fv::platform {
namespace {

// The glyph shown for each byte. 0 is a blank; 1-31 and 127 are the PC's pictures.
constexpr std::array<char32_t, 256> kGlyphs = [] {
  std::array<char32_t, 256> t{};
  // Eight bytes a row, two rows a column of the code page.
  // clang-format off
  constexpr char32_t kLow[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
  };
  // clang-format on
  for (int i = 0; i < 32; ++i) t[i] = kLow[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[128 + i] = kHigh[i];
  return t;
}();

using Entry = std::pair<char32_t, uint8_t>;

// Code point -> byte, sorted for binary search. ASCII (control codes too) maps to itself;
// the pictures of 1-31 and 127 map back to their bytes; a few look-alike letters that
// keyboards produce for the code page's Greek glyphs map to them as well.
constexpr auto kReverse = [] {
  constexpr Entry kAliases[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}};
  std::array<Entry, 128 + 31 + 1 + 128 + std::size(kAliases)> r{};
  size_t n = 0;
  for (int i = 0; i < 128; ++i) r[n++] = {static_cast<char32_t>(i), static_cast<uint8_t>(i)};
  for (int i = 1; i < 32; ++i) r[n++] = {kGlyphs[i], static_cast<uint8_t>(i)};
  r[n++] = {kGlyphs[127], 127};
  for (int i = 128; i < 256; ++i) r[n++] = {kGlyphs[i], static_cast<uint8_t>(i)};
  for (const Entry& e : kAliases) r[n++] = e;
  std::sort(r.begin(), r.end());
  return r;
}();

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t code_point) {
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), Entry{code_point, 0});
  if (it == kReverse.end() || it->first != code_point) return std::nullopt;
  return it->second;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(kGlyphs[static_cast<uint8_t>(c)], &out);
  return out;
}

Utf8Char DecodeUtf8(std::string_view s) {
  Utf8Char out;
  if (s.empty()) return out;
  const auto lead = static_cast<uint8_t>(s[0]);
  const size_t len = lead < 0x80                    ? 1
                     : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
  if (len == 0) return out;
  char32_t cp = len == 1 ? lead : len == 2 ? lead & 0x1F : len == 3 ? lead & 0x0F : lead & 0x07;
  for (size_t k = 1; k < len; ++k) {
    if (k >= s.size()) {
      out.kind = Utf8Char::Kind::kIncomplete;
      return out;
    }
    const auto c = static_cast<uint8_t>(s[k]);
    if ((c & 0xC0) != 0x80) return out;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past the Unicode range are not characters.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return out;
  }
  out.kind = Utf8Char::Kind::kChar;
  out.code_point = cp;
  out.length = len;
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Char c = DecodeUtf8(utf8.substr(i));
    if (c.kind != Utf8Char::Kind::kChar) {
      out.push_back('?');
      ++i;
      // Skip the continuation bytes of the broken character as well.
      while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    auto b = UnicodeToCp437(c.code_point);
    out.push_back(b ? static_cast<char>(*b) : '?');
    i += c.length;
  }
  return out;
}

}  // namespace fv::platform

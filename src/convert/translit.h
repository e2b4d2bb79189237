// The nearest code page 437 form of a Unicode character that has no usable byte of its own:
// either no byte at all, or one the frames cannot hold (a control code such as the bullet's 7,
// or a link marker such as the guillemets' 174 and 175).
//
// Header only, so fvconv and fvdoc share it without linking each other; the tables are the C
// library's (iconv's //TRANSLIT), with a few of our own where it gives nothing or a byte a
// frame cannot hold.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fv::convert {

namespace translit_detail {

// A byte a frame line cannot hold: every program strips or reads it as something else.
inline bool Unusable(uint8_t b) { return b < 0x20 || b == 174 || b == 175 || b == 240; }

// Where iconv has no form, or gives one of the unusable bytes.
inline const char* OwnForm(char32_t c) {
  switch (c) {
    case U'\u00AB':  // « would be a program link's start marker
      return "<<";
    case U'\u00BB':
      return ">>";
    case U'\u2261':  // ≡ would be a document link marker
      return "=";
    case U'\u2022':  // • is byte 7 in the code page; iconv's "o" reads as a letter
    case U'\u2219':
      return "\xF9";
    case U'\u2023':  // ‣
    case U'\u25BA':  // ►
    case U'\u25B8':
      return ">";
    case U'\u25C4':
      return "<";
    case U'\u2043':  // ⁃ hyphen bullet
      return "-";
    case U'\u25AA':  // ▪
    case U'\u25FE':
      return "\xFE";
    case U'\u2191':  // ↑ and ↓ are bytes 24 and 25; iconv gives "?"
    case U'\u25B2':
      return "^";
    case U'\u2193':
    case U'\u25BC':
      return "v";
    case U'\u2195':
      return "^v";
    case U'\u2032':  // ′ ″ primes
      return "'";
    case U'\u2033':
      return "\"";
    case U'\u203C':
      return "!!";
    case U'\u256D':  // rounded box corners: the square ones
      return "\xDA";
    case U'\u256E':
      return "\xBF";
    case U'\u256F':
      return "\xD9";
    case U'\u2570':
      return "\xC0";
    default:
      return nullptr;
  }
}

// iconv's transliteration of one character, or empty when it has none usable.
inline std::string IconvForm(char32_t c) {
  // Handed over as UCS-4, which needs no encoder of our own.
  iconv_t cd = iconv_open("CP437//TRANSLIT", "UCS-4BE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[4] = {static_cast<char>(c >> 24), static_cast<char>(c >> 16), static_cast<char>(c >> 8),
                static_cast<char>(c)};
  char out[32];
  char* inp = in;
  size_t in_left = sizeof in;
  char* outp = out;
  size_t out_left = sizeof out;
  const size_t rc = iconv(cd, &inp, &in_left, &outp, &out_left);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || in_left != 0) return {};
  std::string form(out, static_cast<size_t>(outp - out));
  // "?" is iconv's word for no form; a control code or marker byte is no better.
  for (const char b : form) {
    if (b == '?' || Unusable(static_cast<uint8_t>(b))) return {};
  }
  return form;
}

}  // namespace translit_detail

// The code page 437 bytes to write for `c`, or empty when there is no near form (the caller
// then does what it does without transliteration). Each character is looked up once.
inline std::string Transliterate(char32_t c) {
  static std::mutex mu;
  static std::unordered_map<char32_t, std::string> known;
  const std::lock_guard<std::mutex> lock(mu);
  if (const auto it = known.find(c); it != known.end()) return it->second;
  const char* own = translit_detail::OwnForm(c);
  std::string form = own != nullptr ? std::string(own) : translit_detail::IconvForm(c);
  known.emplace(c, form);
  return form;
}

// Whether a code page byte can stand in a frame line as itself.
inline bool UsableInFrame(uint8_t b) { return !translit_detail::Unusable(b); }

}  // namespace fv::convert

/*
 * Turns source lines into code page 437 bytes and writes such bytes back as source text. On the
 * way in, ScanInto walks a line once and yields units; a bad character is reported and left out,
 * so one pass can gather several errors. On the way out, RenderTo escapes what the context would
 * read as markup, and FinishLine then protects the two ends of the finished line. The directions
 * must stay in step: an escape written on the way out has to be one that ScanInto's switch
 * accepts.
 */
#include "source/text.h"

#include <cstdio>

#include "convert/translit.h"
#include "docstore/links.h"
#include "platform/cp437.h"

namespace fv::source::text {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string CodePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

std::string_view TrimLineEnd(std::string_view line) {
  // The carriage return goes first, because the blanks before it could not be reached otherwise:
  // "ab  \r" becomes "ab". Only one is dropped.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

std::vector<Unit> Scan(std::string_view line, int line_no, int first_col,
                       std::vector<Diagnostic>* errors, int64_t* near_forms) {
  std::vector<Unit> units;
  ScanInto(line, line_no, first_col, errors, near_forms, &units);
  return units;
}

void ScanInto(std::string_view line, int line_no, int first_col, std::vector<Diagnostic>* errors,
              int64_t* near_forms, std::vector<Unit>* out) {
  std::vector<Unit>& units = *out;
  units.clear();
  units.reserve(line.size());
  size_t i = 0;
  int col = first_col;
  auto error = [&](int at, std::string message) {
    errors->push_back({line_no, at, std::move(message)});
  };
  while (i < line.size()) {
    // Printable ASCII is its own byte; most of a source is.
    const auto ascii = static_cast<uint8_t>(line[i]);
    if (ascii >= 0x20 && ascii < 0x7F && ascii != '\\') {
      units.push_back({ascii, col++, true});
      ++i;
      continue;
    }
    const platform::Utf8Char c = platform::DecodeUtf8(line.substr(i));
    if (c.kind != platform::Utf8Char::Kind::kChar) {
      error(col, "not UTF-8 text");
      // Only one byte is skipped, so decoding starts again at the next one; a run of broken bytes
      // can give several errors, each with its own column.
      ++i;
      ++col;
      continue;
    }
    i += c.length;
    // `here` keeps the column where the character starts. For \x41 at column 5 the unit gets
    // column 5 and byte 4 * 16 + 1 = 65, while col moves on to 9 for what follows.
    const int here = col++;
    if (c.code_point == '\\') {
      if (i >= line.size()) {
        error(here, "a backslash ends the line (write \\\\ for a backslash, \\s for a blank)");
        break;
      }
      const char e = line[i];
      ++i;
      ++col;
      switch (e) {
        case '\\':
        case '{':
        case '}':
        case '|':
        case '=':
        case '!':
        case '@':
          units.push_back({static_cast<uint8_t>(e), here, false});
          break;
        case 's':
          units.push_back({' ', here, false});
          break;
        case 'x': {
          const int hi = i < line.size() ? HexDigit(line[i]) : -1;
          const int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          // The digits are not consumed on failure, so after the error for \x4G the 4 and the G
          // are scanned as plain text.
          if (hi < 0 || lo < 0) {
            error(here, "\\x needs two hexadecimal digits");
            break;
          }
          i += 2;
          col += 2;
          units.push_back({static_cast<uint8_t>(hi * 16 + lo), here, false});
          break;
        }
        default:
          if (static_cast<uint8_t>(e) >= 0x80) {
            error(here, "unknown escape after the backslash");
            // Skip the rest of the character so that columns stay right.
            while (i < line.size() && (static_cast<uint8_t>(line[i]) & 0xC0) == 0x80) ++i;
          } else {
            error(here, std::string("unknown escape \\") + e);
          }
      }
      continue;
    }
    // This tests characters typed directly: a tab in the source ends up here, while the escape
    // \x09 gives byte 9 without an error.
    if (c.code_point < 0x20 || c.code_point == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c.code_point));
      error(here, "control character " + CodePoint(c.code_point) + " (write " + buf +
                      " for the byte" + (c.code_point == '\t' ? ", or blanks" : "") + ")");
      continue;
    }
    const std::optional<uint8_t> b = platform::UnicodeToCp437(c.code_point);
    // Tried only when there is no exact form. The bytes of a near form share the column of the one
    // source character, so a form of three bytes adds three units but only one to the count. An
    // empty form falls through to the error below.
    if (!b && near_forms != nullptr) {
      const std::string form = convert::Transliterate(c.code_point);
      if (!form.empty()) {
        for (const char f : form) units.push_back({static_cast<uint8_t>(f), here, false});
        ++*near_forms;
        continue;
      }
    }
    if (!b) {
      error(here, "character " + CodePoint(c.code_point) + " has no code page 437 form");
      continue;
    }
    units.push_back({*b, here, true});
  }
}

// The literal flags are lost here, so markup has to be found in the units before they become
// bytes.
std::string Bytes(const std::vector<Unit>& units) {
  std::string out;
  out.reserve(units.size());
  for (const Unit& u : units) out.push_back(static_cast<char>(u.byte));
  return out;
}

namespace {

// The UTF-8 form of each code page byte, made once: converting byte by byte through the
// generic converter cost more than the rest of rendering.
struct Glyphs {
  std::array<std::string, 256> utf8;
};
const Glyphs& GlyphTable() {
  static const Glyphs table = [] {
    Glyphs g;
    for (int b = 0; b < 256; ++b) {
      const char ch = static_cast<char>(b);
      g.utf8[static_cast<size_t>(b)] = platform::Cp437ToUtf8(std::string_view(&ch, 1));
    }
    return g;
  }();
  return table;
}

void AppendHex(std::string& out, uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const char hex[4] = {'\\', 'x', kDigits[b >> 4], kDigits[b & 15]};
  out.append(hex, 4);
}

}  // namespace

std::string Render(std::string_view bytes, Context context) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  RenderTo(out, bytes, context);
  return out;
}

void RenderTo(std::string& out, std::string_view bytes, Context context) {
  const Glyphs& glyphs = GlyphTable();
  // Backslash, braces and the bar end a run in every context and are sorted out below. Link
  // markers are not asked about here, so they must lie outside this range to reach their own test.
  auto plain = [](uint8_t b) {
    return b >= 0x20 && b < 0x7F && b != '\\' && b != '{' && b != '}' && b != '|';
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    const auto b = static_cast<uint8_t>(ch);
    if (plain(b)) {
      // Most of a line is plain text: one append for the run instead of a byte at a time.
      size_t end = i + 1;
      while (end < bytes.size() && plain(static_cast<uint8_t>(bytes[end]))) ++end;
      out.append(bytes.data() + i, end - i);
      i = end - 1;
      continue;
    }
    if (b == 0 || b == 255) {
      AppendHex(out, b);
      continue;
    }
    if (b == '\\') {
      out += "\\\\";
      continue;
    }
    if (context != Context::kVerbatim) {
      if (b == '{' || b == '}') {
        out += '\\';
        out += ch;
        continue;
      }
      if (IsLinkByte(b)) {
        AppendHex(out, b);
        continue;
      }
      if (context == Context::kLinkText && b == '|') {
        out += "\\|";
        continue;
      }
    }
    // Of printable ASCII only braces in verbatim text and a bar outside link text get this far.
    if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      out += glyphs.utf8[b];
    }
  }
}

std::string FinishLine(std::string rendered, bool escape_at) {
  if (escape_at && !rendered.empty() && rendered[0] == '@') rendered.insert(0, "\\");
  // Only the last blank needs the escape, since TrimLineEnd stops at its "s": "ab" with two blanks
  // becomes "ab \s" and both survive.
  if (!rendered.empty() && rendered.back() == ' ') {
    rendered.pop_back();
    rendered += "\\s";
  }
  return rendered;
}

}  // namespace fv::source::text

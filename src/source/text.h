// The character layer of the source format: UTF-8 lines with escapes into code page 437
// bytes, and back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/links.h"
#include "source/source.h"

namespace fv::source::text {

// One byte of a scanned line, the column it came from, and whether it was written as
// itself (markup characters only count as markup when they were).
struct Unit {
  uint8_t byte = 0;
  int col = 0;
  bool literal = true;
};

// Scans `line` (trailing blanks already dropped), whose first character is at column
// `first_col` of source line `line_no`. Errors (broken UTF-8, characters without a code
// page 437 form, control characters, unknown escapes) are appended to `errors`.
// With `near_forms`, a character without a code page form that has a near one is written
// in it (its bytes count as escaped, never as markup) and counted there.
std::vector<Unit> Scan(std::string_view line, int line_no, int first_col,
                       std::vector<Diagnostic>* errors, int64_t* near_forms = nullptr);
// The same into `units` (cleared first), so that a caller scanning line after line reuses one
// buffer.
void ScanInto(std::string_view line, int line_no, int first_col, std::vector<Diagnostic>* errors,
              int64_t* near_forms, std::vector<Unit>* out);
std::string Bytes(const std::vector<Unit>& units);

// Where a byte is written; each context escapes what would otherwise be read as markup.
enum class Context {
  kText,      // frame text outside links: braces, backslash and link markers escaped
  kLinkText,  // the text of a link inside braces: also "|"
  kCommand,   // a program link's command or a document link's description inside braces
  kVerbatim,  // directive arguments and verbatim lines: only the backslash is special
};
// The source form of `bytes`: glyphs as UTF-8, escapes where the context needs them. Bytes
// 0 and 255 (a blank and a no-break space on screen) are always escaped so that they stay
// visible.
std::string Render(std::string_view bytes, Context context);
// The same appended to `out`.
void RenderTo(std::string& out, std::string_view bytes, Context context);
// A whole source line: a leading "@" and the last trailing blank are escaped so that the
// line reads back as written.
std::string FinishLine(std::string rendered, bool escape_at);

// The link characters by byte (the document store's markers), looked up in a table: they are
// asked for every byte of every line.
struct ByteClasses {
  std::array<bool, 256> link{}, start{};
};
inline constexpr ByteClasses kByteClasses = [] {
  ByteClasses c;
  for (const uint8_t b :
       {docstore::kTextLinkStart, docstore::kProgramLinkStart, docstore::kDocumentLinkMarker}) {
    c.start[b] = c.link[b] = true;
  }
  for (const uint8_t b : {docstore::kTextLinkEnd, docstore::kProgramLinkEnd}) c.link[b] = true;
  return c;
}();
inline bool IsLinkByte(uint8_t b) { return kByteClasses.link[b]; }
inline bool IsStartByte(uint8_t b) { return kByteClasses.start[b]; }

// Strips trailing blanks (and a carriage return before the line end).
std::string_view TrimLineEnd(std::string_view line);

}  // namespace fv::source::text

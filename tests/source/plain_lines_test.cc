// Lines of plain ASCII text are taken as they stand; what they give (bytes, errors and their
// columns) is what the same line gives when it holds an escape or a link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/source.h"

namespace fv::source {
namespace {

std::vector<std::string> Errors(const ParseResult& r) {
  std::vector<std::string> out;
  for (const Diagnostic& d : r.errors) {
    out.push_back(std::to_string(d.line) + ":" + std::to_string(d.col) + ": " + d.message);
  }
  return out;
}

TEST(PlainLinesTest, BytesAndErrorsAreThoseOfTheEscapedForm) {
  const std::string x80(80, 'x');
  struct Case {
    std::string plain, escaped;  // the same bytes, the second with an escape in it
    std::vector<std::string> errors;
  } cases[] = {
      {x80, "\\x78" + x80.substr(1), {}},
      {x80 + "y",
       x80 + "\\x79",
       {"2:81: the line is 81 columns long once its links are marked (at most 80)"}},
      {"  a ~ line", "  a \\x7E line", {}},
      {"   x", "\\s  x", {}},
  };
  for (const Case& c : cases) {
    for (const bool translit : {false, true}) {
      SCOPED_TRACE(c.plain + (translit ? " (translit)" : ""));
      const ParseResult plain = ParseSource("@frame\n" + c.plain + "\n@hidden\n" + c.plain + "\n",
                                            {.translit = translit});
      const ParseResult escaped = ParseSource(
          "@frame\n" + c.escaped + "\n@hidden\n" + c.escaped + "\n", {.translit = translit});
      std::vector<std::string> expected = c.errors;
      if (!expected.empty()) expected.push_back("4" + expected[0].substr(1));
      EXPECT_EQ(Errors(plain), expected);
      EXPECT_EQ(Errors(escaped), expected);
      if (!plain.errors.empty()) continue;
      ASSERT_EQ(plain.doc.frames.size(), 1u);
      EXPECT_EQ(plain.doc.frames[0].lines, escaped.doc.frames[0].lines);
      EXPECT_EQ(plain.doc.frames[0].line_count, 1);
    }
  }
}

}  // namespace
}  // namespace fv::source

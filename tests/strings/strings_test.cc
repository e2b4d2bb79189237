/*
 * Checks the text helpers against fixed results, above all at the edges: counts and positions at
 * zero, below zero or past the end, and long results cut to 255 characters. A second test runs
 * TextToNumber over a table and NumberText over a few values.
 */
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace fv::strings {
namespace {

TEST(StringsTest, Helpers) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-2), "");
  EXPECT_EQ(Spaces(300).size(), 255u);

  EXPECT_EQ(UpperCase("abz AZ {}\x82\xe1"), "ABZ AZ {}\x82\xe1");  // only a to z change

  EXPECT_EQ(LeftText("ABC", 0), "");
  EXPECT_EQ(LeftText("ABC", 2), "AB");
  EXPECT_EQ(LeftText("ABC", 5), "ABC");
  EXPECT_EQ(LeftText("ABC", -1), "");
  EXPECT_EQ(RightText("ABC", 5), "ABC");
  EXPECT_EQ(RightText("ABC", 2), "BC");
  EXPECT_EQ(RightText("ABC", 0), "");

  EXPECT_EQ(MidText("ABCDE", 2, 3), "BCD");
  // Positions count from 1, and a start below 1 is taken as 1 without shortening the piece: from
  // -5 with length 2 still gives "AB".
  EXPECT_EQ(MidText("ABCDE", 0, 2), "AB");
  EXPECT_EQ(MidText("ABCDE", -5, 2), "AB");
  EXPECT_EQ(MidText("ABCDE", 4, 10), "DE");
  EXPECT_EQ(MidText("ABCDE", 6, 1), "");
  EXPECT_EQ(MidText("ABCDE", 2, 0), "");

  EXPECT_EQ(TrimTrailingBlanks("   "), "");
  EXPECT_EQ(TrimTrailingBlanks(" a b  "), " a b");
  // Only blanks are trimmed; a tab stays.
  EXPECT_EQ(TrimTrailingBlanks("a\t"), "a\t");

  const std::string long_text(300, 'x');
  EXPECT_EQ(UpperCase(long_text).size(), 255u);
  EXPECT_EQ(MidText(long_text, 1, 400).size(), 255u);
}

TEST(StringsTest, TextToNumber) {
  // Text that is not wholly a number in range gives 0, so the value alone does not tell "1a" from
  // "0".
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"   17", 17},
      {"-5", -5},
      {"+8", 8},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},  // out of range
      {"", 0},
      {"   ", 0},
      {"12 ", 0},  // trailing blank: not entirely a number
      {"1a", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"--5", 0},
      {"0x10", 0},
      {"\t5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-12), "-12");
  EXPECT_EQ(NumberText(100000), "100000");
}

}  // namespace
}  // namespace fv::strings

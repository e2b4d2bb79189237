/*
 * Checks the conversion between code page 437 bytes and Unicode, first for single characters and
 * then for whole strings. A table fixes chosen glyphs, and a loop over the nonzero bytes demands
 * that each has a glyph of its own and converts back to itself. In whole texts, what is malformed
 * or has no counterpart becomes a question mark.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace fv::platform {
namespace {

TEST(Cp437, GlyphsOfTheBytesTheSystemShows) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},   {1, U'☺'},   {7, U'•'},   {16, U'►'},  {17, U'◄'},  {31, U'▼'},
      {'A', U'A'}, {127, U'⌂'}, {128, U'Ç'}, {130, U'é'}, {174, U'«'}, {175, U'»'},
      {179, U'│'}, {196, U'─'}, {218, U'┌'}, {217, U'┘'}, {205, U'═'}, {186, U'║'},
      {219, U'█'}, {225, U'ß'}, {240, U'≡'}, {250, U'·'}, {254, U'■'}, {255, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a space, the glyph of byte 32, and so could not come
  // back.
  for (int b = 1; b < 256; ++b) {
    char32_t g = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " shares its glyph";
    EXPECT_GE(g, U' ') << "byte " << b << " would send a control code";
    EXPECT_EQ(UnicodeToCp437(g), std::optional<uint8_t>(b)) << "byte " << b;
  }
  // ASCII control codes map to themselves (typed Tab, Enter).
  EXPECT_EQ(UnicodeToCp437(U'\t'), std::optional<uint8_t>(9));
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  // Two characters share byte 225: β is accepted on the way in, but the byte comes out as ß.
  EXPECT_EQ(UnicodeToCp437(U'β'), std::optional<uint8_t>(225));
}

TEST(Cp437, WholeTexts) {
  EXPECT_EQ(Cp437ToUtf8(std::string("\x10go\x11 \xAE\xAF \xF0", 9)), "►go◄ «» ≡");
  EXPECT_EQ(Cp437ToUtf8(std::string("a\0b", 3)), "a b");
  struct Case {
    const char* utf8;
    std::string cp437;
  };
  // A broken sequence gives one question mark, not one for each byte: the three bytes of the
  // surrogate become a single one.
  const Case cases[] = {
      {"plain", "plain"},
      {"café ─┼─", "caf\x82 \xC4\xC5\xC4"},
      {"€uro", "?uro"},             // not in the code page
      {"a\xC3", "a?"},              // cut short
      {"\xC0\xAFx", "?x"},          // overlong
      {"\xED\xA0\x80z", "?z"},      // surrogate
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the code page
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
}  // namespace fv::platform

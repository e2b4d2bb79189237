/*
 * Exercises the in-memory text screen: writing, scrolling, line operations, colours and windows.
 * Window sets a rectangle in screen coordinates, and GotoXY, WhereX and WhereY then count from 1
 * inside it, while CursorCol, CursorRow, At and RowText use the whole screen. The cursor, the
 * window and the current attribute carry over from call to call, so the steps within a test depend
 * on their order.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace fv::platform {
namespace {

std::string Trimmed(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextScreenTest, WritesWrapAtTheWindowEdgeAndScrollOnlyTheWindow) {
  TextScreen s;
  s.Window(1, 1, 80, 25);
  s.Write("top");
  s.Window(11, 3, 20, 4);  // ten columns, two rows
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.CursorCol(), 11);
  s.Write("abcdefghijKL");
  // RowText is indexed from 0, so screen column 11 is index 10.
  EXPECT_EQ(s.RowText(3).substr(10, 10), "abcdefghij");
  EXPECT_EQ(s.RowText(4).substr(10, 2), "KL");
  EXPECT_EQ(s.WhereX(), 3);
  EXPECT_EQ(s.WhereY(), 2);
  // KL already fills two of ten columns, so m to t complete the row; the window then scrolls and
  // uvw starts the new bottom row.
  s.Write("mnopqrstuvw");  // fills row 4 and scrolls the window
  EXPECT_EQ(s.RowText(3).substr(10, 10), "KLmnopqrst");
  EXPECT_EQ(s.RowText(4).substr(10, 10), "uvw       ");
  EXPECT_EQ(Trimmed(s, 1), "top");
  EXPECT_EQ(Trimmed(s, 2), "");
  EXPECT_EQ(Trimmed(s, 5), "");
}

TEST(TextScreenTest, LastCellOfTheWindowScrollsAtOnce) {
  TextScreen s;
  s.Window(1, 1, 80, 2);
  s.Write("title");
  s.GotoXY(1, 2);
  s.Write(std::string(79, '-'));
  EXPECT_EQ(Trimmed(s, 1), "title");
  EXPECT_EQ(s.WhereX(), 80);
  EXPECT_EQ(s.WhereY(), 2);
  // The 80th character fills the last cell and scrolls straight away, not at the next write; the
  // title is lost and the cursor is back in column 1.
  s.Write("-");
  EXPECT_EQ(s.RowText(1), std::string(80, '-'));
  EXPECT_EQ(Trimmed(s, 2), "");
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 2);
}

TEST(TextScreenTest, ControlBytesActAndGlyphWritesShowThem) {
  TextScreen s;
  s.Window(5, 10, 30, 12);
  s.Write(
      "ab\x07"
      "c");
  EXPECT_EQ(s.TakeBells(), 1);
  EXPECT_EQ(s.TakeBells(), 0);
  EXPECT_EQ(s.RowText(10).substr(4, 3), "abc");
  // From column 4 two steps back lead to column 2, so X replaces b; backspace moves without
  // erasing, and c survives.
  s.Write("\b\bX");  // back over c and b
  EXPECT_EQ(s.RowText(10).substr(4, 3), "aXc");
  s.Write("\r\b\b");  // backspace stops at the window's left edge
  EXPECT_EQ(s.WhereX(), 1);
  // The window has three rows: two line feeds reach the bottom and the third scrolls, pushing the
  // earlier text out.
  s.Write("\n\n\nZ");  // line feed keeps the column; at the bottom it scrolls
  EXPECT_EQ(s.WhereY(), 3);
  EXPECT_EQ(s.RowText(11).substr(4, 3), "   ");
  EXPECT_EQ(s.RowText(12).substr(4, 1), "Z");
  EXPECT_EQ(s.RowText(9).substr(4, 3), "   ");  // above the window: untouched
  s.WriteLn("q");
  EXPECT_EQ(s.WhereX(), 1);
  // The length is given because the text ends in a zero byte, which would otherwise be cut off.
  s.WriteGlyphs(std::string("\x07\x08\x0a\x0d\x00", 5));
  EXPECT_EQ(s.TakeBells(), 0);
  EXPECT_EQ(s.RowText(12).substr(4, 5), std::string("\x07\x08\x0a\x0d\x00", 5));
}

TEST(TextScreenTest, ClearAndLineOperationsStayInsideTheWindowWithTheCurrentColours) {
  TextScreen s;
  for (int row = 1; row <= 24; ++row) {  // row 25 would scroll the screen
    s.GotoXY(1, row);
    s.Write(std::string(80, static_cast<char>('A' + row - 1)));
  }
  s.Window(11, 3, 20, 6);
  s.TextColor(14);
  s.TextBackground(1);

  // Window position (4, 1) is screen column 14, row 3. The slices below start at index 8 and span
  // columns 9 to 22, two beyond the window on either side, to show that nothing outside it
  // changes.
  s.GotoXY(4, 1);
  s.ClrEol();
  EXPECT_EQ(s.RowText(3).substr(8, 14), "CCCCC       CC");
  EXPECT_EQ(s.At(14, 3).attr, 0x1E);
  EXPECT_EQ(s.At(13, 3).attr, 0x07);

  s.GotoXY(3, 2);
  s.InsLine();  // row 4 blank, 4 and 5 move down, 6 drops out
  EXPECT_EQ(s.RowText(4).substr(8, 14), "DD          DD");
  EXPECT_EQ(s.RowText(5).substr(8, 14), "EEDDDDDDDDDDEE");
  EXPECT_EQ(s.RowText(6).substr(8, 14), "FFEEEEEEEEEEFF");
  EXPECT_EQ(s.RowText(7).substr(8, 14), "GGGGGGGGGGGGGG");
  EXPECT_EQ(s.At(11, 4).attr, 0x1E);
  // Inserting a line leaves the cursor in its column, so DelLine below acts on the same row.
  EXPECT_EQ(s.WhereX(), 3);

  s.DelLine();  // undoes it, the bottom row of the window becomes blank
  EXPECT_EQ(s.RowText(4).substr(8, 14), "DDDDDDDDDDDDDD");
  EXPECT_EQ(s.RowText(5).substr(8, 14), "EEEEEEEEEEEEEE");
  EXPECT_EQ(s.RowText(6).substr(8, 14), "FF          FF");
  EXPECT_EQ(s.RowText(7).substr(8, 14), "GGGGGGGGGGGGGG");

  s.ClrScr();
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
  for (int row = 3; row <= 6; ++row) {
    const std::string edge(2, static_cast<char>('A' + row - 1));
    EXPECT_EQ(s.RowText(row).substr(8, 14), edge + std::string(10, ' ') + edge) << row;
  }
  EXPECT_EQ(s.At(20, 6).attr, 0x1E);
  EXPECT_EQ(s.RowText(2).substr(8, 14), std::string(14, 'B'));
  EXPECT_EQ(s.RowText(7).substr(8, 14), std::string(14, 'G'));
}

TEST(TextScreenTest, ColoursFollowThePcAttributeRules) {
  struct Case {
    uint8_t text, background, want;
  };
  // 128 + 4 on 2 gives 0x80 + 0x20 + 4 = 0xA4. Text 20 is 4 after modulo 16, with the blink bit
  // added: 0x84. Background 9 keeps 9 - 8 = 1.
  const Case cases[] = {
      {7, 0, 0x07},  {14, 1, 0x1E}, {15, 7, 0x7F}, {128 + 4, 2, 0xA4},  // blink bit
      {20, 0, 0x84},                // above 15: modulo 16 with blink
      {16, 0, 0x80}, {3, 9, 0x13},  // background takes the low three bits
  };
  for (const Case& c : cases) {
    TextScreen s;
    s.TextBackground(c.background);
    s.TextColor(c.text);
    EXPECT_EQ(s.TextAttr(), c.want) << int(c.text) << " on " << int(c.background);
    // Either order gives the same attribute.
    TextScreen t;
    t.TextColor(c.text);
    t.TextBackground(c.background);
    EXPECT_EQ(t.TextAttr(), c.want) << int(c.text) << " on " << int(c.background);
  }
}

TEST(TextScreenTest, InvalidWindowsAndPositionsAreIgnored) {
  TextScreen s;
  s.Window(1, 3, 80, 22);
  s.GotoXY(5, 6);
  // In turn: a left edge of 0, a right edge past 80, left beyond right, and a bottom past 25.
  for (auto [x1, y1, x2, y2] : {std::array{0, 1, 10, 10}, std::array{1, 1, 81, 10},
                                std::array{10, 5, 9, 6}, std::array{1, 20, 80, 26}}) {
    s.Window(x1, y1, x2, y2);
    EXPECT_EQ(s.WindowTop(), 3);
    // Row 6 of a window starting at row 3 is screen row 8; a refused window must not move the
    // cursor either.
    EXPECT_EQ(s.CursorRow(), 8);
  }
  s.GotoXY(81, 1);
  // Rows 3 to 22 make a window 20 rows high, so row 21 is outside it although the screen goes on
  // to 25.
  s.GotoXY(1, 21);
  s.GotoXY(0, 1);
  EXPECT_EQ(s.WhereX(), 5);
  EXPECT_EQ(s.WhereY(), 6);
  s.GotoXY(80, 20);
  EXPECT_EQ(s.CursorCol(), 80);
  EXPECT_EQ(s.CursorRow(), 22);
}

}  // namespace
}  // namespace fv::platform

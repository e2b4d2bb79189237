// The 80 x 25 text screen as a cell model with the services of a PC text console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fv::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // bits 0-3 text colour, 4-6 background, 7 blink
};

enum class CursorShape { kHidden, kUnderline, kHalfBlock, kBlock };

class TextScreen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  TextScreen();

  // Window corners are absolute, 1-based and inclusive; an invalid rectangle is ignored.
  // Selecting a window puts the cursor at its top-left corner.
  void Window(int x1, int y1, int x2, int y2);
  int WindowLeft() const { return win_x1_; }
  int WindowTop() const { return win_y1_; }
  int WindowRight() const { return win_x2_; }
  int WindowBottom() const { return win_y2_; }
  int WindowWidth() const { return win_x2_ - win_x1_ + 1; }
  int WindowHeight() const { return win_y2_ - win_y1_ + 1; }

  // Cursor in window coordinates (1-based). GotoXY outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cur_x_ - win_x1_ + 1; }
  int WhereY() const { return cur_y_ - win_y1_ + 1; }
  // Absolute cursor position, 1-based.
  int CursorCol() const { return cur_x_; }
  int CursorRow() const { return cur_y_; }

  void ClrScr();   // clears the window with the current attribute, cursor to 1,1
  void ClrEol();   // from the cursor to the window's right edge
  void InsLine();  // inserts a blank line at the cursor row; lines below move down
  void DelLine();  // deletes the cursor row; lines below move up

  // Writes at the cursor with the current attribute. Bell (7), backspace (8), line feed (10)
  // and carriage return (13) act as on a PC console; every other byte is shown as its glyph.
  // Passing the window's right edge continues on the next row; passing the bottom scrolls.
  void Write(std::string_view bytes);
  void WriteLn(std::string_view bytes = {});
  // Every byte, control bytes included, is shown as its glyph.
  void WriteGlyphs(std::string_view bytes);
  // Puts one glyph with the current attribute at an absolute cell; the cursor stays.
  void PutCell(int col, int row, uint8_t ch);

  // PC colour numbers. TextColor takes 0-15, plus 128 (or values above 15) for blink;
  // TextBackground uses the low three bits.
  void TextColor(uint8_t color);
  void TextBackground(uint8_t color);
  uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(uint8_t attr) { attr_ = attr; }

  void SetCursorShape(CursorShape shape) { shape_ = shape; }
  CursorShape cursor_shape() const { return shape_; }

  // Absolute, 1-based.
  const Cell& At(int col, int row) const;
  // The 80 bytes of a row (absolute, 1-based).
  std::string RowText(int row) const;

  // Bells written through Write since the last call.
  int TakeBells();

 private:
  void PutGlyph(uint8_t ch);
  void LineFeed();
  void ScrollUp();

  Cell cells_[kRows][kCols];
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = kCols, win_y2_ = kRows;
  int cur_x_ = 1, cur_y_ = 1;
  uint8_t attr_ = 0x07;
  CursorShape shape_ = CursorShape::kUnderline;
  int bells_ = 0;
};

}  // namespace fv::platform

/*
 * Keeps a text display in memory as character and attribute cells, with a window, a cursor and a
 * current attribute that the writing methods share. Callers give columns and rows from 1, while
 * the cell array counts from 0, hence the many "- 1" terms. The cursor is stored in screen
 * coordinates and stays inside the window, which lets writing, clearing and scrolling index cells
 * without further checks. Write interprets four control bytes and sends the others through
 * PutGlyph, which wraps and scrolls through LineFeed.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace fv::platform {

namespace {
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13;
}  // namespace

TextScreen::TextScreen() = default;

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  // A window that is reversed or reaches off the screen is ignored whole, so the old window and
  // cursor stay in force.
  if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > kRows || x1 > x2 || y1 > y2) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cur_x_ = x1;
  cur_y_ = y1;
}

void TextScreen::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight()) return;
  // Positions count from the window's corner: in a window starting at column 10, x = 1 stores
  // column 10.
  cur_x_ = win_x1_ + x - 1;
  cur_y_ = win_y1_ + y - 1;
}

void TextScreen::ClrScr() {
  for (int row = win_y1_; row <= win_y2_; ++row) {
    for (int col = win_x1_; col <= win_x2_; ++col) cells_[row - 1][col - 1] = Cell{' ', attr_};
  }
  cur_x_ = win_x1_;
  cur_y_ = win_y1_;
}

void TextScreen::ClrEol() {
  for (int col = cur_x_; col <= win_x2_; ++col) cells_[cur_y_ - 1][col - 1] = Cell{' ', attr_};
}

void TextScreen::InsLine() {
  // Works from the bottom up, because each row must be copied down before the row above overwrites
  // it. DelLine and ScrollUp move rows the other way and so run from the top.
  for (int row = win_y2_; row > cur_y_; --row) {
    std::copy(&cells_[row - 2][win_x1_ - 1], &cells_[row - 2][win_x2_],
              &cells_[row - 1][win_x1_ - 1]);
  }
  for (int col = win_x1_; col <= win_x2_; ++col) cells_[cur_y_ - 1][col - 1] = Cell{' ', attr_};
}

void TextScreen::DelLine() {
  for (int row = cur_y_; row < win_y2_; ++row) {
    std::copy(&cells_[row][win_x1_ - 1], &cells_[row][win_x2_], &cells_[row - 1][win_x1_ - 1]);
  }
  for (int col = win_x1_; col <= win_x2_; ++col) cells_[win_y2_ - 1][col - 1] = Cell{' ', attr_};
}

void TextScreen::ScrollUp() {
  for (int row = win_y1_; row < win_y2_; ++row) {
    std::copy(&cells_[row][win_x1_ - 1], &cells_[row][win_x2_], &cells_[row - 1][win_x1_ - 1]);
  }
  for (int col = win_x1_; col <= win_x2_; ++col) cells_[win_y2_ - 1][col - 1] = Cell{' ', attr_};
}

void TextScreen::LineFeed() {
  if (cur_y_ < win_y2_) {
    ++cur_y_;
  } else {
    ScrollUp();
  }
}

// As on the PC console the cursor never rests past the window: the character that fills the
// last column moves it to the next row at once, scrolling when that was the last row.
void TextScreen::PutGlyph(uint8_t ch) {
  cells_[cur_y_ - 1][cur_x_ - 1] = Cell{ch, attr_};
  if (cur_x_ < win_x2_) {
    ++cur_x_;
  } else {
    cur_x_ = win_x1_;
    LineFeed();
  }
}

void TextScreen::Write(std::string_view bytes) {
  for (char c : bytes) {
    const uint8_t ch = static_cast<uint8_t>(c);
    switch (ch) {
      case kBell:
        ++bells_;
        break;
      case kBackspace:
        // Moves the cursor only: the character stays, and the window's left edge stops it.
        if (cur_x_ > win_x1_) --cur_x_;
        break;
      case kLineFeed:
        LineFeed();
        break;
      case kReturn:
        cur_x_ = win_x1_;
        break;
      default:
        PutGlyph(ch);
    }
  }
}

void TextScreen::WriteLn(std::string_view bytes) {
  Write(bytes);
  // A line feed alone keeps the column, so the return is needed to start at the left edge.
  Write("\r\n");
}

void TextScreen::WriteGlyphs(std::string_view bytes) {
  // Control bytes are drawn too: byte 7 fills a cell here, where Write would count a bell.
  for (char c : bytes) PutGlyph(static_cast<uint8_t>(c));
}

// Takes screen coordinates, disregards the window and leaves the cursor where it is.
void TextScreen::PutCell(int col, int row, uint8_t ch) {
  if (col < 1 || row < 1 || col > kCols || row > kRows) return;
  cells_[row - 1][col - 1] = Cell{ch, attr_};
}

void TextScreen::TextColor(uint8_t color) {
  // Colours above 15 turn on the blink bit: 20 (0x14) becomes 0x84. Over attribute 0x1F that gives
  // 0x94, the background being kept. A colour up to 15 clears the bit.
  if (color > 15) color = static_cast<uint8_t>((color & 0x0F) | 0x80);
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | color);
}

void TextScreen::TextBackground(uint8_t color) {
  // Only three bits hold the background, so 9 is taken as 1; the text colour and the blink bit are
  // kept.
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

const Cell& TextScreen::At(int col, int row) const {
  // Positions off the screen share this one default cell, so the returned reference is valid for
  // any arguments.
  static const Cell kOutside{};
  if (col < 1 || row < 1 || col > kCols || row > kRows) return kOutside;
  return cells_[row - 1][col - 1];
}

std::string TextScreen::RowText(int row) const {
  std::string text(kCols, ' ');
  if (row < 1 || row > kRows) return text;
  for (int col = 0; col < kCols; ++col) text[col] = static_cast<char>(cells_[row - 1][col].ch);
  return text;
}

int TextScreen::TakeBells() {
  // Reading the count also resets it, so a bell is reported once.
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

}  // namespace fv::platform

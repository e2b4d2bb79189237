#include "toolkit/ui.h"

#include <algorithm>

#include "platform/keys.h"
#include "strings/strings.h"

namespace fv::toolkit {

namespace {
using platform::ch::kBackspace;
using platform::ch::kEnter;
using platform::ch::kEsc;
constexpr uint8_t kSeparator = 196;
}  // namespace

Ui::Ui(platform::Platform& p) : p_(p) {}

void Ui::StatusWindow() { p_.screen.Window(1, 1, 80, 2); }
void Ui::BodyWindow() { p_.screen.Window(1, 3, 80, 22); }
void Ui::BottomWindow() { p_.screen.Window(1, 23, 80, 25); }
void Ui::FullWindow() { p_.screen.Window(1, 1, 80, 25); }

void Ui::WriteSeparator() {
  platform::TextScreen& s = p_.screen;
  if (s.WindowTop() != 1 || s.WindowBottom() < 2) return;
  s.GotoXY(1, 2);
  // In the two-row status window an 80th character would scroll the window.
  const int count = s.WindowBottom() == 2 ? s.WindowWidth() - 1 : s.WindowWidth();
  s.Write(std::string(static_cast<size_t>(count), static_cast<char>(kSeparator)));
}

void Ui::PutText(int col, int row, std::string_view text) {
  platform::TextScreen& s = p_.screen;
  const int width = s.WindowWidth();
  if (col < 1 || col > width || row < 1 || row > s.WindowHeight()) return;
  text = text.substr(0, static_cast<size_t>(width - col + 1));
  s.GotoXY(col, row);
  if (col + static_cast<int>(text.size()) - 1 < width) {
    s.WriteGlyphs(text);
    return;
  }
  // The character in the last column would wrap the cursor, and on the last row scroll.
  s.WriteGlyphs(text.substr(0, text.size() - 1));
  s.PutCell(s.WindowRight(), s.WindowTop() + row - 1, static_cast<uint8_t>(text.back()));
  s.GotoXY(width, row);
}

void Ui::InitScreen() {
  // No monochrome adapter on this host.
  monochrome_ = false;
  text_color_ = 7;
  background_ = 0;
  reversed_ = false;
  FullWindow();
  ApplyColors(text_color_, background_);
  p_.screen.SetCursorShape(platform::CursorShape::kUnderline);
  p_.screen.ClrScr();
}

void Ui::ApplyColors(uint8_t text, uint8_t back) {
  p_.screen.TextColor(text);
  p_.screen.TextBackground(back);
}

void Ui::SetColors(uint8_t text, uint8_t back) {
  text_color_ = text;
  background_ = back;
  if (reversed_) {
    ApplyColors(background_, text_color_);
  } else {
    ApplyColors(text_color_, background_);
  }
}

void Ui::SetReverse(bool on) {
  if (on && !reversed_) {
    ApplyColors(background_, text_color_);
    reversed_ = true;
  } else if (!on && reversed_) {
    ApplyColors(text_color_, background_);
    reversed_ = false;
  }
}

void Ui::SetCursorShape(platform::CursorShape shape) { p_.screen.SetCursorShape(shape); }

// The terminal bell stands for the short speaker tone; nothing waits for it.
void Ui::Beep() { p_.console.Bell(); }

platform::Key Ui::GetInput() {
  p_.console.Present(p_.screen);
  const platform::Key key = p_.console.ReadKey();
  if (platform::IsMouse(key)) return key;
  shift_flags_ = key.shift;
  key_ch_ = key.ch;
  key_scan_ = key.ch == 0 ? key.scan : uint8_t{0};
  return key;
}

void Ui::GetKey(uint8_t& ch, uint8_t& scan) {
  ch = 0;
  scan = 0;
  platform::Key key;
  do {
    key = GetInput();
  } while (platform::IsMouse(key));
  ch = key_ch_;
  scan = key_scan_;
}

void Ui::WaitKey() {
  while (true) {
    const platform::Key key = GetInput();
    if (!platform::IsMouse(key)) return;
    if (key.mouse.button == platform::MouseButton::kLeft &&
        key.mouse.action == platform::MouseAction::kPress)
      return;
  }
}

bool Ui::KeyPressed() { return p_.console.KeyAvailable(); }

bool Ui::EscTyped() {
  if (!KeyPressed()) return false;
  // A mouse event waiting is read and dropped here too: GetKey would wait past it.
  const platform::Key key = GetInput();
  return !platform::IsMouse(key) && key.ch == kEsc;
}

char Ui::ReadChoice() {
  while (true) {
    uint8_t ch = 0, scan = 0;
    GetKey(ch, scan);
    // An extended key arrives as two codes, 0 and its scan code, and each is looked at alone.
    for (uint8_t code : {ch, scan}) {
      if (code == 'Y' || code == 'y' || code == 'N' || code == 'n') {
        const char answer = static_cast<char>(code);
        p_.screen.Write(std::string(1, answer));
        return answer;
      }
      if (ch != 0) break;
    }
  }
}

void Ui::DrawBox(int width, int height) {
  platform::TextScreen& s = p_.screen;
  const int x = s.WhereX(), y = s.WhereY();
  const std::string bar(static_cast<size_t>(std::max(width, 0)), static_cast<char>(196));
  s.Write(std::string(1, static_cast<char>(218)) + bar + static_cast<char>(191));
  for (int i = 1; i <= height; ++i) {
    s.GotoXY(x, y + i);
    s.Write(std::string(1, static_cast<char>(179)));
    s.GotoXY(x + width + 1, y + i);
    s.Write(std::string(1, static_cast<char>(179)));
  }
  s.GotoXY(x, y + height + 1);
  s.Write(std::string(1, static_cast<char>(192)) + bar + static_cast<char>(217));
  s.GotoXY(x, y + 1);
}

void Ui::ReadField(std::string& text, int max_length, FieldMode mode) {
  platform::TextScreen& s = p_.screen;
  const size_t max_len = static_cast<size_t>(max_length) & 0xFF;
  if (text.size() > strings::kMaxString) text.resize(strings::kMaxString);
  key_ch_ = 0;
  key_scan_ = 0;
  bool insert = false;
  bool done = false;
  const bool shown = mode != FieldMode::kHidden;

  // The field's start as a place in the window's rows, so that a field reaching past the
  // right edge follows the screen's own wrapping.
  int start_x = s.WhereX(), start_y = s.WhereY();
  size_t index = 1;
  auto move_to = [&](size_t i) {
    if (!shown) return;
    const int width = s.WindowWidth();
    const int linear = (start_x - 1) + static_cast<int>(i) - 1;
    s.GotoXY(linear % width + 1, start_y + linear / width);
  };
  auto show = [&](std::string_view part) {
    if (!shown) return;
    if (mode == FieldMode::kMasked) {
      s.WriteGlyphs(std::string(part.size(), '*'));
    } else {
      // Typed control characters are shown as their glyphs, not acted on.
      s.WriteGlyphs(part);
    }
  };

  // The blank that covers the last character after a deletion.
  auto blank = [&]() {
    if (shown) s.WriteGlyphs(" ");
  };

  bool pending = false;
  if (!text.empty()) {
    show(text);
    if (mode == FieldMode::kShownFromStart) {
      move_to(1);
      mode = FieldMode::kShown;
      index = 1;
    } else {
      index = text.size() + 1;
    }
    GetKey(key_ch_, key_scan_);
    if (key_ch_ == kEnter || key_ch_ == kEsc) return;
    if (key_ch_ != 0 && key_ch_ != kBackspace) {
      // A typed character replaces the default value.
      if (shown) {
        // A host path can be longer than the row: the part of the default that ran on into
        // the rows below goes too, or it would stay on screen as if it were still typed.
        const int width = s.WindowWidth();
        const int end = (start_x - 1) + static_cast<int>(text.size());  // after the default
        for (int row = start_y + 1; row <= start_y + (end - 1) / width; ++row) {
          const int last_col = row == start_y + (end - 1) / width ? (end - 1) % width + 1 : width;
          for (int col = 1; col <= last_col && row <= s.WindowHeight(); ++col) {
            s.PutCell(s.WindowLeft() + col - 1, s.WindowTop() + row - 1, ' ');
          }
        }
      }
      move_to(1);
      if (shown) s.ClrEol();
      text.clear();
      index = 1;
    }
    pending = true;
  }

  while (!done) {
    if (!pending) GetKey(key_ch_, key_scan_);
    pending = false;
    const uint8_t ch = key_ch_;
    if (ch == 0) {
      switch (key_scan_) {
        case platform::scan::kHome:
          index = 1;
          move_to(index);
          break;
        case platform::scan::kEnd:
          index = text.size() + 1;
          move_to(index);
          break;
        case platform::scan::kLeft:
          if (index > 1) move_to(--index);
          break;
        case platform::scan::kRight:
          if (index <= text.size()) move_to(++index);
          break;
        case platform::scan::kIns:
          insert = !insert;
          break;
        case platform::scan::kDel:
          if (index <= text.size()) {
            text.erase(index - 1, 1);
            show(text.substr(index - 1));
            blank();
            move_to(index);
          }
          break;
        default:
          break;
      }
    } else if (ch == kBackspace) {
      if (index > 1) {
        text.erase(index - 2, 1);
        --index;
        move_to(index);
        show(text.substr(index - 1));
        blank();
        move_to(index);
      }
    } else if (ch == kEsc) {
      text.clear();
      done = true;
    } else if (ch == kEnter) {
      done = true;
    } else if (insert) {
      if (text.size() < max_len) {
        text.insert(index - 1, 1, static_cast<char>(ch));
        show(text.substr(index - 1));
        ++index;
        move_to(index);
      }
    } else if (index <= max_len) {
      if (index == text.size() + 1) {
        text.push_back(static_cast<char>(ch));
      } else {
        text[index - 1] = static_cast<char>(ch);
      }
      show(text.substr(index - 1, 1));
      ++index;
      move_to(index);
    }
    // Every key handled here is used up, the one that ends the field too; only an Enter or
    // Esc that kept the default at once stays in the key variables.
    key_ch_ = 0;
    key_scan_ = 0;
  }
}

void Ui::ShowMessage(std::string_view text, bool beep) {
  if (beep) Beep();
  StatusWindow();
  p_.screen.GotoXY(1, 1);
  p_.screen.ClrEol();
  p_.screen.Write(text);
}

void Ui::MessageAndWait(std::string_view text, bool beep) {
  ShowMessage(text, beep);
  WaitKey();
  StatusWindow();
  p_.screen.ClrEol();
}

void Ui::ShowTextMessage(std::string_view text, bool beep) {
  ShowMessage("", beep);
  // The 80th column would wrap the cursor onto the separator row.
  p_.screen.WriteGlyphs(text.substr(0, platform::TextScreen::kCols - 1));
}

void Ui::TextMessageAndWait(std::string_view text, bool beep) {
  ShowTextMessage(text, beep);
  WaitKey();
  StatusWindow();
  p_.screen.ClrEol();
}

void Ui::ShowListRow(int row, std::string_view text, bool selected) {
  BodyWindow();
  if (selected) SetReverse(true);
  PutText(1, row, text);
  if (selected) SetReverse(false);
  p_.screen.GotoXY(1, row);
}

void Ui::MoveListSelection(int& row, int step, std::string_view from, std::string_view to) {
  ShowListRow(row, from, false);
  if (step < 0 && row == 1) {
    p_.screen.GotoXY(1, 1);
    p_.screen.InsLine();
  } else if (step > 0 && row == p_.screen.WindowHeight()) {
    p_.screen.GotoXY(1, 1);
    p_.screen.DelLine();
  } else {
    row += step;
  }
  ShowListRow(row, to, true);
}

}  // namespace fv::toolkit

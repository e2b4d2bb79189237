// Screen regions, colours, keys, messages and prompts shared by every program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace fv::toolkit {

// The cursor shapes the programs use: none while they draw, the underline otherwise.
inline constexpr platform::CursorShape kCursorHidden = platform::CursorShape::kHidden;
inline constexpr platform::CursorShape kCursorShown = platform::CursorShape::kUnderline;

// How ReadField shows what is typed: not at all, as typed, as asterisks, or as typed with the
// cursor on the default's first character instead of after its end.
enum class FieldMode { kHidden, kShown, kMasked, kShownFromStart };

// One per program run: the display state and the key unit's variables.
class Ui {
 public:
  explicit Ui(platform::Platform& p);

  platform::Platform& platform() { return p_; }
  platform::TextScreen& screen() { return p_.screen; }

  // Windows (selecting one puts the cursor at its top-left corner).
  void StatusWindow();  // rows 1-2
  void BodyWindow();    // rows 3-22
  void BottomWindow();  // rows 23-25
  void FullWindow();    // rows 1-25
  // The separator of character 196 on row 2: 79 characters when the status window is
  // current, 80 when the full screen is.
  void WriteSeparator();

  // Text mode, colours 7 on 0, Reversed off; clears the screen.
  void InitScreen();
  // Stores and applies text colour and background (after reading the configuration).
  void SetColors(uint8_t text_color, uint8_t background);
  void SetReverse(bool on);
  void SetCursorShape(platform::CursorShape shape);
  void Beep();

  // Waits for a key (presenting the screen first). ch and scan are set as the BIOS gives
  // them; ShiftFlags becomes the shift state sampled just before the key.
  // Mouse events are passed over: only code that acts on the mouse reads them (GetInput).
  void GetKey(uint8_t& ch, uint8_t& scan);
  // The next key or mouse event, whole (platform::IsMouse tells which); a key sets ShiftFlags
  // and the key variables as GetKey does, a mouse event leaves them.
  platform::Key GetInput();
  // One key, or a press of the left button: clicking is how many dismiss "Press A Key".
  void WaitKey();
  // True when a key is waiting (cheap; used inside long searches).
  bool KeyPressed();
  // For a long piece of work: true when a key waiting is Esc; it is read, and any other key
  // or mouse event waiting is read and dropped.
  bool EscTyped();
  // Reads raw codes until Y, y, N or n; writes it at the cursor and returns it. The mouse
  // answers nothing (ReadField passes it over too).
  char ReadChoice();
  void DrawBox(int width, int height);
  // The line input editor.
  void ReadField(std::string& text, int max_length, FieldMode mode);

  // Message conventions: row 1 of the status window is cleared and the text written;
  // Beep first when `beep`. The current window afterwards is the status window.
  void ShowMessage(std::string_view text, bool beep = false);
  // ShowMessage, then WaitKey, then the row is cleared again.
  void MessageAndWait(std::string_view text, bool beep = false);
  // The same for a message that holds outside text (a link text, a typed term, a path): it
  // is written as glyphs and cut to 79 columns, so it never reaches the separator.
  void ShowTextMessage(std::string_view text, bool beep = false);
  void TextMessageAndWait(std::string_view text, bool beep = false);

  // Lists in the body window, one entry per row. ShowListRow writes row `row` (in reverse
  // when selected) as glyphs without ever scrolling, and leaves the cursor at its start.
  void ShowListRow(int row, std::string_view text, bool selected);
  // Moves a list's selection one row up (step -1) or down (+1) from entry `from` to entry
  // `to`; at the top or bottom row the list scrolls instead and the selection stays there.
  void MoveListSelection(int& row, int step, std::string_view from, std::string_view to);

  // Cursor shortcuts on the current window.
  void GotoXY(int x, int y) { p_.screen.GotoXY(x, y); }
  int WhereX() const { return p_.screen.WhereX(); }
  int WhereY() const { return p_.screen.WhereY(); }
  void ClrScr() { p_.screen.ClrScr(); }
  void ClrEol() { p_.screen.ClrEol(); }
  void Write(std::string_view text) { p_.screen.Write(text); }
  void WriteLn(std::string_view text = {}) { p_.screen.WriteLn(text); }
  void WriteGlyphs(std::string_view text) { p_.screen.WriteGlyphs(text); }
  // Writes text as glyphs at (col, row) of the current window, cut at its right edge and
  // never scrolling it, also in its last cell; the cursor ends after the text (at the last
  // column when the text reached the edge).
  void PutText(int col, int row, std::string_view text);

  // Display state: the colours SetColors stored, whether SetReverse swapped them.
  uint8_t text_color() const { return text_color_; }
  uint8_t background() const { return background_; }
  bool reversed() const { return reversed_; }
  bool monochrome() const { return monochrome_; }
  // The shift state sampled with the last key.
  uint16_t shift_flags() const { return shift_flags_; }
  // The key unit's variables: the last key read by GetKey / ReadField.
  uint8_t key_ch() const { return key_ch_; }
  uint8_t key_scan() const { return key_scan_; }
  // Forgets the last key, so that no later look at it sees the one a field ended with.
  void ClearKey() { key_ch_ = key_scan_ = 0; }

 private:
  void ApplyColors(uint8_t text_color, uint8_t background);
  platform::Platform& p_;
  uint8_t text_color_ = 7;
  uint8_t background_ = 0;
  bool reversed_ = false;
  bool monochrome_ = false;
  uint16_t shift_flags_ = 0;
  uint8_t key_ch_ = 0;
  uint8_t key_scan_ = 0;
};

}  // namespace fv::toolkit

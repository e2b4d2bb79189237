// DOS keys as the keyboard BIOS delivers them, and their names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

// A mouse report: which button, what it did, and where (1-based column and row).
enum class MouseButton : uint8_t { kNone, kLeft, kMiddle, kRight, kWheelUp, kWheelDown };
enum class MouseAction : uint8_t {
  kPress,    // a button went down; the wheel turned one notch (wheels have no release)
  kRelease,  // a button came up
  kDrag,     // the pointer moved to another cell while the button is held
};
struct MouseEvent {
  MouseButton button = MouseButton::kNone;
  MouseAction action = MouseAction::kPress;
  // Cells of the terminal as the decoder delivers them; cells of the 80 x 25 screen model
  // once the console hands the event to the program.
  uint16_t col = 0;
  uint16_t row = 0;
  bool operator==(const MouseEvent&) const = default;
};

// A key: a character code, or ch 0 and a scan code for an extended key. shift is the
// keyboard shift-state byte as it stood just before the key arrived (8 = Alt). A mouse
// event travels as a key too: ch 0, scan::kMouse, the modifiers held in shift (2 Shift,
// 4 Ctrl, 8 Alt), and the event in `mouse` (all zero for every other key).
struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;
  MouseEvent mouse = {};
  bool operator==(const Key&) const = default;
};

// Character codes of the keys that programs act on.
namespace ch {
constexpr uint8_t kCtrlD = 4, kCtrlF = 6, kBackspace = 8, kTab = 9, kCtrlEnter = 10, kCtrlK = 11,
                  kEnter = 13, kCtrlQ = 17, kCtrlS = 19, kCtrlY = 25, kEsc = 27;
}  // namespace ch

// Scan codes of the extended keys. Each function-key family runs F1..F10 upwards from its
// first code, so F n of a family is its F1 code + n - 1.
namespace scan {
constexpr uint8_t kShiftTab = 15, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
                  kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kCtrlLeft = 115,
                  kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119,
                  kCtrlPgUp = 132;
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68;
constexpr uint8_t kShiftF1 = 84, kShiftF10 = 93;
constexpr uint8_t kCtrlF1 = 94, kCtrlF2 = 95, kCtrlF3 = 96, kCtrlF4 = 97, kCtrlF5 = 98,
                  kCtrlF6 = 99, kCtrlF7 = 100, kCtrlF8 = 101, kCtrlF9 = 102, kCtrlF10 = 103;
constexpr uint8_t kAltF1 = 104, kAltF2 = 105, kAltF3 = 106, kAltF4 = 107, kAltF5 = 108,
                  kAltF6 = 109, kAltF7 = 110, kAltF8 = 111, kAltF9 = 112, kAltF10 = 113;
// Alt with a letter A..Z, in alphabet order: the rows of the PC keyboard.
inline constexpr std::array<uint8_t, 26> kAltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};
constexpr uint8_t kAltMinus = 130, kAltEquals = 131;
// No key of the keyboard has it: the mark of a mouse event.
constexpr uint8_t kMouse = 255;
}  // namespace scan

// Whether a key is a mouse event; code that does not act on the mouse skips these.
constexpr bool IsMouse(const Key& key) { return key.ch == 0 && key.scan == scan::kMouse; }
// A mouse event as a key.
constexpr Key MouseKey(MouseButton button, MouseAction action, int col, int row,
                       uint8_t shift = 0) {
  return Key{0, scan::kMouse, shift,
             MouseEvent{button, action, static_cast<uint16_t>(col), static_cast<uint16_t>(row)}};
}

// The PC shift-state bits of Key::shift.
constexpr uint8_t kShiftShift = 2, kShiftCtrl = 4, kShiftAlt = 8;

// The names of a mouse event's button and action as key scripts write them ("left", "press").
const char* MouseButtonName(MouseButton button);
const char* MouseActionName(MouseAction action);

// The name of a key in the system's key table ("F1", "Shift-F1", "Ctrl-PgUp", "Enter",
// "Ctrl-Enter", "Ctrl-Q", "Esc", "A", "Alt-X" ...); a printable character is named by itself.
// A mouse event is named in the key-script form below ("Shift-Mouse(left,press,3,4)").
std::string KeyName(const Key& key);

// Parses a key script: tokens separated by blanks. A token is a key name ("F4", "Shift-Tab",
// "S-Tab", "C-Enter", "Ctrl-Q", "C-q", "Alt-F10", "A-F10", "Enter", "Esc", "Backspace", "Ins"
// ...), a single character ("y"), a quoted text ("'setup'" gives one key per character),
// "Alt+179" (character 179 with the Alt shift flag), or "Key(0,59)" for raw codes.
// Mouse events, with columns and rows of the screen (a "Shift-", "Ctrl-" or "Alt-" before
// them, or several, holds those keys): "Click(10,5)" (left press and release there),
// "RightClick(c,r)", "MiddleClick(c,r)", "Drag(c1,r1,c2,r2)" (press at the first cell, drag
// to the second, release there), "WheelUp" and "WheelDown" (at column 40, row 12) or
// "WheelUp(c,r)", and the single event "Mouse(button,action,c,r)" with button left, middle,
// right, none, up or down and action press, release or drag ("Mouse(left,press,3,4)"),
// which is also how KeyName names a mouse event.
// A token prefixed with "~" is type-ahead: it is already waiting while the program works
// (KeyAvailable sees it). Returns nullopt and sets *error on an unknown token.
struct ScriptedKey {
  Key key;
  bool typeahead = false;
};
std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script,
                                                       std::string* error = nullptr);

}  // namespace fv::platform

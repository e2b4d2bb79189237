// DOS keys as the keyboard BIOS delivers them, and their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

// A key: a character code, or ch 0 and a scan code for an extended key. shift is the
// keyboard shift-state byte as it stood just before the key arrived (8 = Alt).
struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;
  bool operator==(const Key&) const = default;
};

// Scan codes of the extended keys in use.
namespace scan {
constexpr uint8_t kShiftTab = 15, kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73,
                  kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82,
                  kDel = 83, kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104, kCtrlLeft = 115,
                  kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119,
                  kCtrlPgUp = 132;
}  // namespace scan

constexpr uint8_t kShiftAlt = 8;

// The name of a key in the system's key table ("F1", "Shift-F1", "Ctrl-PgUp", "Enter",
// "Ctrl-Enter", "Ctrl-Q", "Esc", "A", "Alt-X" ...); a printable character is named by itself.
std::string KeyName(const Key& key);

// Parses a key script: tokens separated by blanks. A token is a key name ("F4", "Shift-Tab",
// "S-Tab", "C-Enter", "Ctrl-Q", "C-q", "Alt-F10", "A-F10", "Enter", "Esc", "Backspace", "Ins"
// ...), a single character ("y"), a quoted text ("'setup'" gives one key per character),
// "Alt+179" (character 179 with the Alt shift flag), or "Key(0,59)" for raw codes.
// A token prefixed with "~" is type-ahead: it is already waiting while the program works
// (KeyAvailable sees it). Returns nullopt and sets *error on an unknown token.
struct ScriptedKey {
  Key key;
  bool typeahead = false;
};
std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script,
                                                       std::string* error = nullptr);

}  // namespace fv::platform

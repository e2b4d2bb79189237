/*
 * Converts between DOS keys and their text, in both directions. ParseKeyScript cuts a script into
 * tokens, turns quoted text into one key per character, and offers each longer token first to
 * MouseEvents and then to NamedKey, which strips a modifier prefix and leaves the rest to the
 * lookup for that modifier. KeyName goes the other way, from the character or scan code through
 * the tables and code ranges to a name. The lookups compare with lower-case names, so the text
 * must be lowered before it reaches them. The only shared state is constant tables, so calls may
 * come in any order.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <iterator>

namespace fv::platform {

namespace {

// Searched in both directions: KeyName looks for the scan code, CtrlName for the name.
struct ScanName {
  uint8_t scan;
  const char* name;
};

// Extended keys without modifiers, and those with a fixed modifier.
constexpr ScanName kScanNames[] = {
    {scan::kShiftTab, "Shift-Tab"},
    {scan::kHome, "Home"},
    {scan::kUp, "Up"},
    {scan::kPgUp, "PgUp"},
    {scan::kLeft, "Left"},
    {scan::kRight, "Right"},
    {scan::kEnd, "End"},
    {scan::kDown, "Down"},
    {scan::kPgDn, "PgDn"},
    {scan::kIns, "Ins"},
    {scan::kDel, "Del"},
    {scan::kCtrlLeft, "Ctrl-Left"},
    {scan::kCtrlRight, "Ctrl-Right"},
    {scan::kCtrlEnd, "Ctrl-End"},
    {scan::kCtrlPgDn, "Ctrl-PgDn"},
    {scan::kCtrlHome, "Ctrl-Home"},
    {scan::kCtrlPgUp, "Ctrl-PgUp"},
};

using scan::kAltEquals;
using scan::kAltLetters;
using scan::kAltMinus;
constexpr uint8_t kAltDigitFirst = 120;  // Alt-1 .. Alt-9, Alt-0 are 120 .. 129

// Character codes with a name of their own.
struct CharName {
  uint8_t ch;
  const char* name;
};
// KeyName looks here before it applies the Ctrl-letter rule, so 8, 9, 10 and 13 become Backspace,
// Tab, Ctrl-Enter and Enter instead of Ctrl-H, Ctrl-I, Ctrl-J and Ctrl-M.
constexpr CharName kCharNames[] = {
    {8, "Backspace"}, {9, "Tab"},     {10, "Ctrl-Enter"}, {13, "Enter"},  {27, "Esc"},
    {28, "Ctrl-\\"},  {29, "Ctrl-]"}, {30, "Ctrl-^"},     {31, "Ctrl-_"}, {32, "Space"},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, and a byte above 127 is negative
  // where char is signed, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Succeeds only if the whole text is one decimal number: "12x" stops before the end, and a value
// too large for int sets ec. A leading minus is accepted, so callers check the range. *value may
// have been written even on failure.
bool ParseInt(std::string_view text, int* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

bool ParseByte(std::string_view text, uint8_t* value) {
  int n = 0;
  // Out-of-range numbers are refused, not wrapped: "256" and "-1" fail and leave *value alone.
  if (!ParseInt(text, &n) || n < 0 || n > 255) return false;
  *value = static_cast<uint8_t>(n);
  return true;
}

Key Char(uint8_t ch) { return Key{ch, 0, 0}; }
Key Extended(uint8_t scan, uint8_t shift = 0) { return Key{0, scan, shift}; }

// A function key number 1..10 from "f1".."f10".
std::optional<int> FunctionNumber(std::string_view lower) {
  if (lower.size() < 2 || lower[0] != 'f') return std::nullopt;
  int n = 0;
  if (!ParseInt(lower.substr(1), &n) || n < 1 || n > 10) return std::nullopt;
  return n;
}

// A key name without modifier, lower case.
std::optional<Key> PlainName(std::string_view lower) {
  // The families run upwards from F1, so "f4" gives 59 + 4 - 1 = 62.
  if (auto f = FunctionNumber(lower)) return Extended(static_cast<uint8_t>(scan::kF1 + *f - 1));
  struct Alias {
    const char* name;
    Key key;
  };
  static const Alias kAliases[] = {
      {"enter", Char(13)},
      {"return", Char(13)},
      {"esc", Char(27)},
      {"escape", Char(27)},
      {"backspace", Char(8)},
      {"bs", Char(8)},
      {"tab", Char(9)},
      {"space", Char(32)},
      {"home", Extended(scan::kHome)},
      {"end", Extended(scan::kEnd)},
      {"up", Extended(scan::kUp)},
      {"down", Extended(scan::kDown)},
      {"left", Extended(scan::kLeft)},
      {"right", Extended(scan::kRight)},
      {"pgup", Extended(scan::kPgUp)},
      {"pageup", Extended(scan::kPgUp)},
      {"pgdn", Extended(scan::kPgDn)},
      {"pagedown", Extended(scan::kPgDn)},
      {"ins", Extended(scan::kIns)},
      {"insert", Extended(scan::kIns)},
      {"del", Extended(scan::kDel)},
      {"delete", Extended(scan::kDel)},
  };
  for (const Alias& a : kAliases) {
    if (lower == a.name) return a.key;
  }
  return std::nullopt;
}

// The scan code alone tells the shifted key, so the shift byte stays 0. Letters have no entry: a
// capital is written as the single character itself.
std::optional<Key> ShiftName(std::string_view lower) {
  if (lower == "tab") return Extended(scan::kShiftTab);
  if (auto f = FunctionNumber(lower)) {
    return Extended(static_cast<uint8_t>(scan::kShiftF1 + *f - 1));
  }
  return std::nullopt;
}

std::optional<Key> CtrlName(std::string_view lower) {
  if (lower.size() == 1) {
    const char c = lower[0];
    // 'q' gives 17. Some results coincide with named keys: 'h' is 8 (Backspace), 'i' is 9 (Tab)
    // and 'm' is 13 (Enter).
    if (c >= 'a' && c <= 'z') return Char(static_cast<uint8_t>(c - 'a' + 1));
    // These go on after Ctrl-Z with the same rule, the ASCII code minus 64: '[' is 91 and gives
    // 27, '_' is 95 and gives 31.
    switch (c) {
      case '[':
        return Char(27);
      case '\\':
        return Char(28);
      case ']':
        return Char(29);
      case '^':
        return Char(30);
      case '_':
        return Char(31);
      default:
        return std::nullopt;
    }
  }
  if (lower == "enter" || lower == "return") return Char(10);
  if (auto f = FunctionNumber(lower)) {
    return Extended(static_cast<uint8_t>(scan::kCtrlF1 + *f - 1));
  }
  static const ScanName kCtrl[] = {
      {scan::kCtrlLeft, "left"}, {scan::kCtrlRight, "right"},   {scan::kCtrlEnd, "end"},
      {scan::kCtrlPgDn, "pgdn"}, {scan::kCtrlPgDn, "pagedown"}, {scan::kCtrlHome, "home"},
      {scan::kCtrlPgUp, "pgup"}, {scan::kCtrlPgUp, "pageup"},
  };
  for (const ScanName& s : kCtrl) {
    if (lower == s.name) return Extended(s.scan);
  }
  return std::nullopt;
}

// Alt keys carry the Alt shift state, as the keyboard reports it while Alt is held.
std::optional<Key> AltName(std::string_view lower) {
  if (auto f = FunctionNumber(lower)) {
    return Extended(static_cast<uint8_t>(scan::kAltF1 + *f - 1), kShiftAlt);
  }
  if (lower.size() != 1) return std::nullopt;
  const char c = lower[0];
  // Alt-letter codes follow the keyboard rows, not the alphabet, so they need a table: 'x' is
  // index 23, scan code 45.
  if (c >= 'a' && c <= 'z') return Extended(kAltLetters[c - 'a'], kShiftAlt);
  if (c >= '1' && c <= '9') {
    // '3' gives 120 + 2 = 122. '0' follows '9' in this row, so it is handled on its own below.
    return Extended(static_cast<uint8_t>(kAltDigitFirst + c - '1'), kShiftAlt);
  }
  if (c == '0') return Extended(kAltDigitFirst + 9, kShiftAlt);
  if (c == '-') return Extended(kAltMinus, kShiftAlt);
  if (c == '=') return Extended(kAltEquals, kShiftAlt);
  return std::nullopt;
}

// Removes one prefix from *lower if something remains after it. A bare "s-" is left unchanged and
// gives false, so the name lookups get no empty rest from here.
bool StripPrefix(std::string_view* lower, std::string_view long_form, std::string_view short_form) {
  for (std::string_view p : {long_form, short_form}) {
    if (lower->size() > p.size() && lower->substr(0, p.size()) == p) {
      lower->remove_prefix(p.size());
      return true;
    }
  }
  return false;
}

// A token that names one key ("F4", "C-q", "Alt+179", "Key(0,59)").
std::optional<Key> NamedKey(std::string_view token) {
  // Taken before lowering, so "Y" and "y" are different keys.
  if (token.size() == 1) return Char(static_cast<uint8_t>(token[0]));
  // The views below point into this string, so it must live as long as they do.
  const std::string lower_text = Lower(token);
  std::string_view lower = lower_text;
  if (lower.substr(0, 4) == "alt+") {
    uint8_t ch = 0;
    if (!ParseByte(lower.substr(4), &ch)) return std::nullopt;
    return Key{ch, 0, kShiftAlt};
  }
  if (lower.size() > 5 && lower.substr(0, 4) == "key(" && lower.back() == ')') {
    // Five characters are not part of the fields: "key(" and the closing bracket. "key(0,59)" has
    // 9, which leaves the 4 of "0,59".
    std::string_view inner = lower.substr(4, lower.size() - 5);
    Key key;
    uint8_t* fields[] = {&key.ch, &key.scan, &key.shift};
    int n = 0;
    while (true) {
      const size_t comma = inner.find(',');
      // The test of n comes first, so a fourth field is refused before fields[3] would be read.
      // Without a comma, substr takes all that is left; a trailing comma leaves an empty field,
      // which ParseByte refuses.
      if (n == 3 || !ParseByte(inner.substr(0, comma), fields[n])) return std::nullopt;
      ++n;
      if (comma == std::string_view::npos) break;
      inner.remove_prefix(comma + 1);
    }
    // Character and scan code are required; the shift byte may be left out and is then 0.
    if (n < 2) return std::nullopt;
    return key;
  }
  // One modifier is stripped and its lookup decides alone, with no fallback: "ctrl-shift-f1" asks
  // CtrlName for "shift-f1" and fails.
  if (StripPrefix(&lower, "shift-", "s-")) return ShiftName(lower);
  if (StripPrefix(&lower, "ctrl-", "c-")) return CtrlName(lower);
  if (StripPrefix(&lower, "alt-", "a-")) return AltName(lower);
  return PlainName(lower);
}

// The order here and in kActionNames must match MouseButton and MouseAction: the enum value is the
// index when naming, and the index found is cast back to the enum when parsing.
constexpr const char* kButtonNames[] = {"none", "left", "middle", "right", "up", "down"};
constexpr const char* kActionNames[] = {"press", "release", "drag"};
// Where the wheel turns when a script does not say: the middle of the body rows.
constexpr int kWheelCol = 40, kWheelRow = 12;

// "3,4" or "1,2,3,4": `count` numbers of 1 to 999 separated by commas.
bool ParseNumbers(std::string_view text, size_t count, int* out) {
  for (size_t k = 0; k < count; ++k) {
    const size_t comma = text.find(',');
    // Every number but the last must have a comma after it, and the last must not: with count 2,
    // "3" fails at the first number and "3,4,5" at the second.
    if ((comma == std::string_view::npos) != (k + 1 == count)) return false;
    if (!ParseInt(text.substr(0, comma), &out[k]) || out[k] < 1 || out[k] > 999) return false;
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  return true;
}

template <typename Names>
std::optional<int> IndexOf(const Names& names, std::string_view name) {
  for (size_t i = 0; i < std::size(names); ++i) {
    if (name == names[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

// A mouse token ("click(3,4)", "shift-drag(1,2,3,4)", "mouse(left,press,3,4)"), in lower
// case: the events it stands for, or nullopt when it is none.
std::optional<std::vector<Key>> MouseEvents(std::string_view lower) {
  uint8_t shift = 0;
  // Modifiers may come in any order and add up: "shift-ctrl-click(3,4)" gives 2 + 4 = 6, carried
  // by both of its events.
  while (true) {
    if (StripPrefix(&lower, "shift-", "s-")) {
      shift |= kShiftShift;
    } else if (StripPrefix(&lower, "ctrl-", "c-")) {
      shift |= kShiftCtrl;
    } else if (StripPrefix(&lower, "alt-", "a-")) {
      shift |= kShiftAlt;
    } else {
      break;
    }
  }
  const size_t open = lower.find('(');
  const std::string_view name = lower.substr(0, open);
  std::string_view inner;
  if (open != std::string_view::npos) {
    if (lower.back() != ')') return std::nullopt;
    // The last character is known to be ')', and it stands after the '(', so the length cannot go
    // below zero. "click(3,4)" has size 10 and open 5, which leaves 3 characters.
    inner = lower.substr(open + 1, lower.size() - open - 2);
  }
  auto event = [&](MouseButton b, MouseAction a, int col, int row) {
    return MouseKey(b, a, col, row, shift);
  };
  int n[4] = {};
  if (name == "wheelup" || name == "wheeldown") {
    if (open == std::string_view::npos) {
      n[0] = kWheelCol;
      n[1] = kWheelRow;
    } else if (!ParseNumbers(inner, 2, n)) {
      return std::nullopt;
    }
    const MouseButton b = name == "wheelup" ? MouseButton::kWheelUp : MouseButton::kWheelDown;
    return std::vector<Key>{event(b, MouseAction::kPress, n[0], n[1])};
  }
  // Only the wheel names may stand without brackets.
  if (open == std::string_view::npos) return std::nullopt;
  if (name == "click" || name == "rightclick" || name == "middleclick") {
    if (!ParseNumbers(inner, 2, n)) return std::nullopt;
    const MouseButton b = name == "click"        ? MouseButton::kLeft
                          : name == "rightclick" ? MouseButton::kRight
                                                 : MouseButton::kMiddle;
    return std::vector<Key>{event(b, MouseAction::kPress, n[0], n[1]),
                            event(b, MouseAction::kRelease, n[0], n[1])};
  }
  if (name == "drag") {
    if (!ParseNumbers(inner, 4, n)) return std::nullopt;
    // The release is at the second cell, where the drag ended: "drag(1,2,5,6)" presses at 1,2,
    // then drags to and releases at 5,6.
    return std::vector<Key>{event(MouseButton::kLeft, MouseAction::kPress, n[0], n[1]),
                            event(MouseButton::kLeft, MouseAction::kDrag, n[2], n[3]),
                            event(MouseButton::kLeft, MouseAction::kRelease, n[2], n[3])};
  }
  if (name == "mouse") {
    // The first two commas bound the button and action names. What follows goes to ParseNumbers,
    // which refuses a missing or an extra number.
    const size_t c1 = inner.find(',');
    if (c1 == std::string_view::npos) return std::nullopt;
    const size_t c2 = inner.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return std::nullopt;
    const auto b = IndexOf(kButtonNames, inner.substr(0, c1));
    const auto a = IndexOf(kActionNames, inner.substr(c1 + 1, c2 - c1 - 1));
    if (!b || !a || !ParseNumbers(inner.substr(c2 + 1), 2, n)) return std::nullopt;
    return std::vector<Key>{
        event(static_cast<MouseButton>(*b), static_cast<MouseAction>(*a), n[0], n[1])};
  }
  return std::nullopt;
}

// Writes the modifiers as prefixes that MouseEvents accepts, so for known buttons and actions and
// cells from 1 to 999 a script can read the name back.
std::string MouseName(const Key& key) {
  std::string name;
  if (key.shift & kShiftShift) name += "Shift-";
  if (key.shift & kShiftCtrl) name += "Ctrl-";
  if (key.shift & kShiftAlt) name += "Alt-";
  name += "Mouse(";
  name += MouseButtonName(key.mouse.button);
  name += ",";
  name += MouseActionName(key.mouse.action);
  return name + "," + std::to_string(key.mouse.col) + "," + std::to_string(key.mouse.row) + ")";
}

}  // namespace

const char* MouseButtonName(MouseButton button) {
  const auto b = static_cast<size_t>(button);
  return b < std::size(kButtonNames) ? kButtonNames[b] : "?";
}

const char* MouseActionName(MouseAction action) {
  const auto a = static_cast<size_t>(action);
  return a < std::size(kActionNames) ? kActionNames[a] : "?";
}

std::string KeyName(const Key& key) {
  // Must come first: a mouse event has ch 0 and would otherwise end up as "scan 255".
  if (IsMouse(key)) return MouseName(key);
  if (key.ch != 0) {
    for (const CharName& c : kCharNames) {
      if (key.ch == c.ch) return c.name;
    }
    // The codes left below 27 are Ctrl with a letter: 17 gives 'A' + 16, "Ctrl-Q".
    if (key.ch < 27) return std::string("Ctrl-") + static_cast<char>('A' + key.ch - 1);
    return std::string(1, static_cast<char>(key.ch));
  }
  const uint8_t s = key.scan;
  for (const ScanName& n : kScanNames) {
    if (s == n.scan) return n.name;
  }
  if (s >= scan::kF1 && s <= scan::kF10) return "F" + std::to_string(s - scan::kF1 + 1);
  if (s >= scan::kShiftF1 && s < scan::kShiftF1 + 10) {
    return "Shift-F" + std::to_string(s - scan::kShiftF1 + 1);
  }
  if (s >= scan::kCtrlF1 && s < scan::kCtrlF1 + 10) {
    return "Ctrl-F" + std::to_string(s - scan::kCtrlF1 + 1);
  }
  if (s >= scan::kAltF1 && s < scan::kAltF1 + 10) {
    return "Alt-F" + std::to_string(s - scan::kAltF1 + 1);
  }
  for (size_t i = 0; i < kAltLetters.size(); ++i) {
    if (s == kAltLetters[i]) return std::string("Alt-") + static_cast<char>('A' + i);
  }
  if (s >= kAltDigitFirst && s < kAltDigitFirst + 10) {
    return std::string("Alt-") +
           static_cast<char>(s == kAltDigitFirst + 9 ? '0' : '1' + s - kAltDigitFirst);
  }
  if (s == kAltMinus) return "Alt--";
  if (s == kAltEquals) return "Alt-=";
  // Codes outside the tables and ranges still get a text, such as "scan 0" for a default Key; the
  // script parser does not read this form.
  return "scan " + std::to_string(s);
}

// A blank script gives an empty list, not nullopt. The first bad token ends the parse and drops
// the keys gathered so far; *error is written only then, and error may be null.
std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script,
                                                       std::string* error) {
  std::vector<ScriptedKey> keys;
  auto fail = [&](std::string_view token, std::string_view why) {
    if (error != nullptr) *error = std::string(why) + ": " + std::string(token);
    return std::nullopt;
  };
  size_t i = 0;
  while (true) {
    while (i < script.size() && (script[i] == ' ' || script[i] == '\t' || script[i] == '\n')) ++i;
    if (i >= script.size()) break;
    // Kept from before the "~", so that error messages show the token as written.
    const size_t start = i;
    bool typeahead = false;
    // A "~" at the end or before a space is the tilde character itself.
    if (script[i] == '~' && i + 1 < script.size() && script[i + 1] != ' ') {
      typeahead = true;
      ++i;
    }
    const char q = script[i];
    // A quote followed by a blank or the end of the script is the quote character as a key, not
    // the start of a text.
    const bool quoted = (q == '\'' || q == '"') && i + 1 < script.size() && script[i + 1] != ' ' &&
                        script[i + 1] != '\t' && script[i + 1] != '\n';
    if (quoted) {
      // A quoted text: one key per character; a doubled quote inside stands for itself.
      std::string text;
      size_t j = i + 1;
      bool closed = false;
      while (j < script.size()) {
        if (script[j] == q) {
          // 'it''s' gives it's. This must be tested before closing, or the first of the two quotes
          // would end the text.
          if (j + 1 < script.size() && script[j + 1] == q) {
            text += q;
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        text += script[j++];
      }
      if (!closed) return fail(script.substr(start), "unterminated quoted text");
      // One key per byte, so a character of several bytes in UTF-8 becomes several keys.
      for (char c : text) keys.push_back({Char(static_cast<uint8_t>(c)), typeahead});
      // No blank is needed after the closing quote; what follows directly starts a new token.
      i = j;
      continue;
    }
    size_t j = i;
    while (j < script.size() && script[j] != ' ' && script[j] != '\t' && script[j] != '\n') ++j;
    const std::string_view token = script.substr(i, j - i);
    if (token.size() > 1) {
      // Mouse tokens are tried first because NamedKey does not know them and would fail the
      // script. A blank ends a token, so "Click(10, 5)" is split and refused. The lowered text is
      // a temporary, but the events hold values and no views into it.
      if (auto events = MouseEvents(Lower(token))) {
        for (const Key& k : *events) keys.push_back({k, typeahead});
        i = j;
        continue;
      }
    }
    const auto key = NamedKey(token);
    if (!key) return fail(script.substr(start, j - start), "unknown key");
    keys.push_back({*key, typeahead});
    i = j;
  }
  return keys;
}

}  // namespace fv::platform

// The sequences of xterm, VTE, tmux/screen, rxvt, kitty and the Linux console, mapped to the
// character and scan codes of the PC keyboard BIOS.
#include "platform/key_decoder.h"

#include <vector>

#include "platform/cp437.h"

namespace fv::platform {
namespace {

constexpr uint8_t kEsc = 0x1B;
// Modifier bits as terminals number them (parameter value - 1).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;
// Longest sequence we wait for; anything longer is dropped as noise.
constexpr size_t kMaxSequence = 32;

uint8_t ShiftFlags(int mods) {
  uint8_t f = 0;
  if (mods & kModShift) f |= kShiftShift;
  if (mods & kModCtrl) f |= kShiftCtrl;
  if (mods & (kModAlt | kModMeta)) f |= kShiftAlt;
  return f;
}

// Keys that have scan codes of their own, with the scan for plain, Shift, Ctrl and Alt.
enum class Named {
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kCenter,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kTab,
  kF1
};  // kF1 + n - 1 is Fn, up to F12

struct ScanRow {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanRow kNamedScans[] = {
    {71, 71, 119, 151},  // Home
    {72, 72, 141, 152},  // Up
    {73, 73, 132, 153},  // PgUp
    {75, 75, 115, 155},  // Left
    {76, 76, 143, 76},   // keypad 5
    {77, 77, 116, 157},  // Right
    {79, 79, 117, 159},  // End
    {80, 80, 145, 160},  // Down
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
    {0, 15, 148, 165},   // Tab (Shift-Tab, Ctrl-Tab, Alt-Tab)
};

Named FKey(int n) { return static_cast<Named>(static_cast<int>(Named::kF1) + n - 1); }

// The BIOS looks at Alt first, then Ctrl, then Shift.
Key NamedKey(Named k, int mods) {
  int i = static_cast<int>(k);
  int f = i - static_cast<int>(Named::kF1) + 1;
  ScanRow row;
  if (f >= 1 && f <= 10) {
    row = {static_cast<uint8_t>(58 + f), static_cast<uint8_t>(83 + f), static_cast<uint8_t>(93 + f),
           static_cast<uint8_t>(103 + f)};
  } else if (f == 11 || f == 12) {
    uint8_t d = static_cast<uint8_t>(f - 11);
    row = {static_cast<uint8_t>(133 + d), static_cast<uint8_t>(135 + d),
           static_cast<uint8_t>(137 + d), static_cast<uint8_t>(139 + d)};
  } else {
    row = kNamedScans[i];
  }
  uint8_t scan = (mods & (kModAlt | kModMeta)) ? row.alt
                 : (mods & kModCtrl)           ? row.ctrl
                 : (mods & kModShift)          ? row.shift
                                               : row.plain;
  if (k == Named::kTab && scan == 0) return Key{9, 0, ShiftFlags(mods)};
  return Key{0, scan, ShiftFlags(mods)};
}

Decoded MakeKey(Key key, size_t length) {
  Decoded d;
  d.kind = Decoded::Kind::kKey;
  d.key = key;
  d.length = length;
  return d;
}

Decoded NoMatch(size_t length) {
  Decoded d;
  d.kind = Decoded::Kind::kNoMatch;
  d.length = length;
  return d;
}

Decoded Incomplete() { return Decoded{}; }

Decoded AltDigit(int digit, size_t length) {
  Decoded d;
  d.kind = Decoded::Kind::kAltDigit;
  d.digit = digit;
  d.length = length;
  return d;
}

// Alt scan codes of the letters and of the punctuation keys of a US keyboard.
uint8_t AltScan(uint8_t c) {
  if (c >= 'a' && c <= 'z') return scan::kAltLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return scan::kAltLetters[c - 'A'];
  switch (c) {
    case '-':
      return scan::kAltMinus;
    case '=':
      return scan::kAltEquals;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case 13:
      return 28;  // Alt-Enter
    case 9:
      return 165;  // Alt-Tab
    case 127:
    case 8:
      return 14;  // Alt-Backspace
    case kEsc:
      return 1;  // Alt-Esc
    default:
      return 0;
  }
}

// Alt with a character code `c` (ASCII or CP437 byte). nullopt when Alt has no meaning here
// (a control code), in which case the Esc is taken on its own.
std::optional<Decoded> AltChar(char32_t c, size_t length, int mods = kModAlt) {
  if (c >= '0' && c <= '9') return AltDigit(static_cast<int>(c - '0'), length);
  if (c < 0x80) {
    if (uint8_t scan = AltScan(static_cast<uint8_t>(c))) {
      return MakeKey(Key{0, scan, ShiftFlags(mods)}, length);
    }
    if (c < 0x20) return std::nullopt;
  }
  auto b = UnicodeToCp437(c);
  if (!b) return NoMatch(length);
  return MakeKey(Key{*b, 0, ShiftFlags(mods)}, length);
}

// A character code with modifiers, as the modifyOtherKeys (ESC [27;m;c~) and kitty
// (ESC [c;mu) forms report it.
Decoded ModifiedChar(int64_t code, int mods, size_t length) {
  bool alt = mods & (kModAlt | kModMeta), ctrl = mods & kModCtrl, shift = mods & kModShift;
  uint8_t flags = ShiftFlags(mods);
  if (code < 0 || code > 0x10FFFF) return NoMatch(length);
  auto c = static_cast<char32_t>(code);
  switch (c) {
    case 27:
      return MakeKey(alt ? Key{0, 1, flags} : Key{27, 0, flags}, length);
    case 13:
      return MakeKey(alt ? Key{0, 28, flags} : Key{static_cast<uint8_t>(ctrl ? 10 : 13), 0, flags},
                     length);
    case 9:
      return MakeKey(NamedKey(Named::kTab, mods), length);
    case 8:
    case 127:
      return MakeKey(alt ? Key{0, 14, flags} : Key{8, 0, flags}, length);
    default:
      break;
  }
  if (alt) {
    auto d = AltChar(c, length, mods);
    return d ? *d : NoMatch(length);
  }
  if (ctrl) {
    if (c >= 'a' && c <= 'z')
      return MakeKey(Key{static_cast<uint8_t>(c - 'a' + 1), 0, flags}, length);
    if (c >= 'A' && c <= 'Z')
      return MakeKey(Key{static_cast<uint8_t>(c - 'A' + 1), 0, flags}, length);
    switch (c) {
      case '@':
      case '2':
      case ' ':
        return MakeKey(Key{0, 3, flags}, length);
      case '[':
        return MakeKey(Key{27, 0, flags}, length);
      case '\\':
        return MakeKey(Key{28, 0, flags}, length);
      case ']':
        return MakeKey(Key{29, 0, flags}, length);
      case '^':
      case '6':
        return MakeKey(Key{30, 0, flags}, length);
      case '_':
      case '-':
        return MakeKey(Key{31, 0, flags}, length);
      default:
        break;
    }
  }
  if (shift && c >= 'a' && c <= 'z') c -= 'a' - 'A';
  auto b = UnicodeToCp437(c);
  if (!b || *b == 0) return NoMatch(length);
  return MakeKey(Key{*b, 0, flags}, length);
}

// Numeric parameters of a CSI sequence: "1;5" -> {1, 5}; kitty's sub-parameters after ':'
// are ignored; an empty parameter is -1.
std::vector<int64_t> Params(std::string_view p) {
  std::vector<int64_t> out;
  int64_t v = -1;
  bool skipping = false;
  for (char c : p) {
    if (c == ';') {
      out.push_back(v);
      v = -1;
      skipping = false;
    } else if (c == ':') {
      skipping = true;
    } else if (!skipping && c >= '0' && c <= '9') {
      v = (v < 0 ? 0 : v) * 10 + (c - '0');
      if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    }
  }
  out.push_back(v);
  return out;
}

int ModsFrom(int64_t param) { return param >= 2 && param <= 256 ? static_cast<int>(param - 1) : 0; }

std::optional<Named> LetterKey(char final) {
  switch (final) {
    case 'A':
      return Named::kUp;
    case 'B':
      return Named::kDown;
    case 'C':
      return Named::kRight;
    case 'D':
      return Named::kLeft;
    case 'H':
      return Named::kHome;
    case 'F':
      return Named::kEnd;
    case 'E':
    case 'G':
      return Named::kCenter;
    case 'P':
      return FKey(1);
    case 'Q':
      return FKey(2);
    case 'R':
      return FKey(3);
    case 'S':
      return FKey(4);
    default:
      return std::nullopt;
  }
}

std::optional<Named> TildeKey(int64_t n, const DecoderOptions& options, int* mods) {
  switch (n) {
    case 1:
    case 7:
      return Named::kHome;
    case 2:
      return Named::kIns;
    case 3:
      return Named::kDel;
    case 4:
    case 8:
      return Named::kEnd;
    case 5:
      return Named::kPgUp;
    case 6:
      return Named::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FKey(static_cast<int>(n - 10));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FKey(static_cast<int>(n - 11));
    case 23:
    case 24:
      if (options.linux_console) {
        *mods |= kModShift;
        return FKey(static_cast<int>(n - 22));
      }
      return FKey(static_cast<int>(n - 12));
    // F13-F20 of the Linux console and rxvt are Shift-F3 to Shift-F10.
    case 25:
    case 26:
      *mods |= kModShift;
      return FKey(static_cast<int>(n - 22));
    case 28:
    case 29:
      *mods |= kModShift;
      return FKey(static_cast<int>(n - 23));
    case 31:
    case 32:
    case 33:
    case 34:
      *mods |= kModShift;
      return FKey(static_cast<int>(n - 24));
    default:
      return std::nullopt;
  }
}

// Mouse reports. The button code: 0 left, 1 middle, 2 right, 3 released (X10: which one
// is not said), plus 4 Shift, 8 Alt (Meta), 16 Ctrl, 32 motion, 64 the wheel (0 up, 1 down).
constexpr int kMouseShift = 4, kMouseAlt = 8, kMouseCtrl = 16, kMouseMotion = 32, kMouseWheel = 64;
// Buttons 6 and 7 (wheel left and right) and those of 128 and up are not reported to programs.
constexpr int kMouseOther = 128;

Decoded MouseReport(int64_t code, int64_t col, int64_t row, bool release, size_t length) {
  if (code < 0 || col < 1 || row < 1 || col > 0xFFFF || row > 0xFFFF) return NoMatch(length);
  const int c = static_cast<int>(code);
  uint8_t shift = 0;
  if (c & kMouseShift) shift |= kShiftShift;
  if (c & kMouseCtrl) shift |= kShiftCtrl;
  if (c & kMouseAlt) shift |= kShiftAlt;
  const int button = c & 3;
  MouseButton b = MouseButton::kNone;
  MouseAction a = release ? MouseAction::kRelease : MouseAction::kPress;
  if (c & kMouseOther) return NoMatch(length);
  if (c & kMouseWheel) {
    // A notch of the wheel: no release, and no drag even with a button held.
    if (button > 1 || release) return NoMatch(length);
    b = button == 0 ? MouseButton::kWheelUp : MouseButton::kWheelDown;
    a = MouseAction::kPress;
  } else if (button == 3) {
    // Motion with no button held is never asked for; the X10 release names no button.
    if ((c & kMouseMotion) || !release) return NoMatch(length);
  } else {
    b = static_cast<MouseButton>(static_cast<int>(MouseButton::kLeft) + button);
    if ((c & kMouseMotion) && !release) a = MouseAction::kDrag;
  }
  Key key{0, scan::kMouse, shift,
          MouseEvent{b, a, static_cast<uint16_t>(col), static_cast<uint16_t>(row)}};
  return MakeKey(key, length);
}

// ESC [ M b x y, each of b, x, y a byte of 32 + its value (coordinates up to 223).
Decoded DecodeX10Mouse(std::string_view s, bool timed_out) {
  constexpr size_t kLength = 6;
  for (size_t k = 3; k < kLength; ++k) {
    if (k == s.size()) return timed_out ? NoMatch(k) : Incomplete();
    // A control byte (the Esc of the next key) cannot be part of the report.
    if (static_cast<uint8_t>(s[k]) < 32) return NoMatch(k);
  }
  auto value = [&](size_t k) { return static_cast<int64_t>(static_cast<uint8_t>(s[k])) - 32; };
  const int64_t code = value(3);
  return MouseReport(code, value(4), value(5), (code & 3) == 3 && !(code & kMouseWheel), kLength);
}

// ESC [ < b ; x ; y M (press, motion) or m (release): the SGR form, any coordinates.
Decoded DecodeSgrMouse(std::string_view params, char final, size_t length) {
  // Only digits and separators after the '<'.
  for (char c : params.substr(1)) {
    if (c != ';' && (c < '0' || c > '9')) return NoMatch(length);
  }
  const std::vector<int64_t> p = Params(params.substr(1));
  if (p.size() != 3) return NoMatch(length);
  // The SGR form names the button on release; the 3 of a release is never sent.
  if ((p[0] & 3) == 3 && !(p[0] & kMouseWheel) && !(p[0] & kMouseOther)) {
    return NoMatch(length);
  }
  return MouseReport(p[0], p[1], p[2], final == 'm', length);
}

// ESC [ ... at the start of `s`.
Decoded DecodeCsi(std::string_view s, bool timed_out, const DecoderOptions& options,
                  int extra_mods = 0) {
  auto alt_bracket = [] { return MakeKey(Key{0, 26, kShiftAlt}, 2); };
  if (s.size() == 2) return timed_out ? alt_bracket() : Incomplete();
  // The Linux console's F1-F5: ESC [ [ A .. E.
  if (s[2] == '[') {
    if (s.size() == 3) return timed_out ? NoMatch(3) : Incomplete();
    if (s[3] >= 'A' && s[3] <= 'E') return MakeKey(NamedKey(FKey(s[3] - 'A' + 1), 0), 4);
    return NoMatch(3);
  }
  if (s[2] == 'M') return DecodeX10Mouse(s, timed_out);
  size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  size_t params_end = i;
  // rxvt ends Shift-modified keys with '$', which is an intermediate byte elsewhere.
  bool rxvt_shift = i < s.size() && s[i] == '$' && i > 2 && s[2] >= '0' && s[2] <= '9';
  while (!rxvt_shift && i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i == s.size()) {
    if (i >= kMaxSequence) return NoMatch(i);
    return timed_out ? NoMatch(i) : Incomplete();
  }
  auto final = static_cast<uint8_t>(s[i]);
  if (!rxvt_shift && (final < 0x40 || final > 0x7E)) {
    // Not a sequence after all: ESC [ was Alt-[, or the broken part is dropped.
    return i == 2 ? alt_bracket() : NoMatch(i);
  }
  size_t length = i + 1;
  // Too long to have been waited for: noise, whether it arrived whole or in pieces.
  if (i >= kMaxSequence) return NoMatch(length);
  std::string_view param_text = s.substr(2, params_end - 2);
  if (!param_text.empty() && param_text[0] == '<' && params_end == i &&
      (final == 'M' || final == 'm')) {
    return DecodeSgrMouse(param_text, static_cast<char>(final), length);
  }
  bool private_marker = !param_text.empty() && param_text[0] >= 0x3C;  // < = > ?
  if (private_marker || params_end != i) return NoMatch(length);       // reports, mouse, ...
  std::vector<int64_t> p = Params(param_text);
  auto param = [&](size_t k) { return k < p.size() ? p[k] : -1; };

  int mods = ModsFrom(param(1)) | extra_mods;
  if (auto named = LetterKey(static_cast<char>(final))) {
    return MakeKey(NamedKey(*named, mods), length);
  }
  switch (final) {
    case 'Z':
      return MakeKey(NamedKey(Named::kTab, mods | kModShift), length);
    // rxvt: Shift with the arrows.
    case 'a':
      return MakeKey(NamedKey(Named::kUp, extra_mods | kModShift), length);
    case 'b':
      return MakeKey(NamedKey(Named::kDown, extra_mods | kModShift), length);
    case 'c':
      return MakeKey(NamedKey(Named::kRight, extra_mods | kModShift), length);
    case 'd':
      return MakeKey(NamedKey(Named::kLeft, extra_mods | kModShift), length);
    case 'u':
      return ModifiedChar(param(0), mods, length);
    case '~':
    case '^':
    case '$':
    case '@': {
      if (final == '~' && param(0) == 27) {
        return ModifiedChar(param(2), ModsFrom(param(1)) | extra_mods, length);
      }
      if (final != '~') {
        mods = extra_mods | (final == '^'   ? kModCtrl
                             : final == '$' ? kModShift
                                            : kModCtrl | kModShift);
      }
      if (auto named = TildeKey(param(0), options, &mods)) {
        return MakeKey(NamedKey(*named, mods), length);
      }
      return NoMatch(length);
    }
    default:
      return NoMatch(length);
  }
}

// ESC O ... at the start of `s`.
Decoded DecodeSs3(std::string_view s, bool timed_out, int extra_mods = 0) {
  auto alt_o = [] { return MakeKey(Key{0, 24, kShiftAlt}, 2); };
  size_t i = 2;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == s.size()) {
    if (i == 2) return timed_out ? alt_o() : Incomplete();
    return timed_out || i >= kMaxSequence ? NoMatch(i) : Incomplete();
  }
  char final = s[i];
  size_t length = i + 1;
  if (i >= kMaxSequence) return NoMatch(length);
  if (final < 0x40 || final > 0x7E) return i == 2 ? alt_o() : NoMatch(i);
  int mods = (i > 2 ? ModsFrom(Params(s.substr(2, i - 2))[0]) : 0) | extra_mods;
  if (auto named = LetterKey(final)) return MakeKey(NamedKey(*named, mods), length);
  if (final >= 'p' && final <= 'y') return ModifiedChar('0' + (final - 'p'), mods, length);
  switch (final) {
    case 'M':
      return ModifiedChar(13, mods, length);  // keypad Enter
    // rxvt: Ctrl with the arrows.
    case 'a':
      return MakeKey(NamedKey(Named::kUp, mods | kModCtrl), length);
    case 'b':
      return MakeKey(NamedKey(Named::kDown, mods | kModCtrl), length);
    case 'c':
      return MakeKey(NamedKey(Named::kRight, mods | kModCtrl), length);
    case 'd':
      return MakeKey(NamedKey(Named::kLeft, mods | kModCtrl), length);
    case 'j':
      return ModifiedChar('*', mods, length);
    case 'k':
      return ModifiedChar('+', mods, length);
    case 'l':
      return ModifiedChar(',', mods, length);
    case 'm':
      return ModifiedChar('-', mods, length);
    case 'n':
      return ModifiedChar('.', mods, length);
    case 'o':
      return ModifiedChar('/', mods, length);
    case 'X':
      return ModifiedChar('=', mods, length);
    default:
      return NoMatch(length);
  }
}

Decoded DecodeEscape(std::string_view s, bool timed_out, const DecoderOptions& options) {
  const Decoded lone_esc = MakeKey(Key{27}, 1);
  if (s.size() == 1) return timed_out ? lone_esc : Incomplete();
  auto c = static_cast<uint8_t>(s[1]);
  if (c == '[') return DecodeCsi(s, timed_out, options);
  if (c == 'O') return DecodeSs3(s, timed_out);
  if (c == kEsc) {
    // ESC ESC [ ... and ESC ESC O ...: Alt with a sequence (rxvt, Alt on the keypad in
    // application mode). Otherwise the first Esc stands alone: two quick Escs stay two Escs.
    if (s.size() == 2) return timed_out ? lone_esc : Incomplete();
    if (s[2] != '[' && s[2] != 'O') return lone_esc;
    Decoded inner = s[2] == '[' ? DecodeCsi(s.substr(1), timed_out, options, kModAlt)
                                : DecodeSs3(s.substr(1), timed_out, kModAlt);
    if (inner.kind == Decoded::Kind::kIncomplete) return inner;
    // A bare ESC [ or ESC O after the first Esc: that Esc stands alone.
    if (inner.kind == Decoded::Kind::kNoMatch || inner.length == 2) return lone_esc;
    ++inner.length;
    return inner;
  }
  if (c >= 0x80) {
    const Utf8Char u = DecodeUtf8(s.substr(1));
    if (u.kind == Utf8Char::Kind::kBroken) return lone_esc;
    if (u.kind == Utf8Char::Kind::kIncomplete) return timed_out ? lone_esc : Incomplete();
    auto d = AltChar(u.code_point, 1 + u.length);
    return d ? *d : lone_esc;
  }
  auto d = AltChar(c, 2);
  return d ? *d : lone_esc;
}

}  // namespace

Decoded DecodeKey(std::string_view bytes, int64_t idle_ms, const DecoderOptions& options) {
  if (bytes.empty()) return Incomplete();
  bool timed_out = idle_ms >= kEscTimeoutMs;
  auto b = static_cast<uint8_t>(bytes[0]);
  if (b == kEsc) return DecodeEscape(bytes, timed_out, options);
  if (b >= 0x80) {
    const Utf8Char u = DecodeUtf8(bytes);
    if (u.kind == Utf8Char::Kind::kBroken) return NoMatch(1);
    if (u.kind == Utf8Char::Kind::kIncomplete) {
      return timed_out ? NoMatch(bytes.size()) : Incomplete();
    }
    auto cp = UnicodeToCp437(u.code_point);
    if (!cp) return NoMatch(u.length);
    return MakeKey(Key{*cp}, u.length);
  }
  if (b == 127) return MakeKey(Key{8}, 1);               // Backspace as most terminals send it
  if (b == 0) return MakeKey(Key{0, 3, kShiftCtrl}, 1);  // Ctrl-@ / Ctrl-Space, as Ctrl-2
  return MakeKey(Key{b}, 1);
}

void KeyReader::Feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  bytes_.append(bytes);
  last_byte_ms_ = now_ms;
}

Key KeyReader::TakeAltCode() {
  alt_pending_ = false;
  Key k{static_cast<uint8_t>(alt_code_), 0, kShiftAlt};
  alt_code_ = 0;
  return k;
}

void KeyReader::NoteMouse(Key* key) {
  MouseEvent& m = key->mouse;
  if (m.action == MouseAction::kRelease) {
    if (m.button == MouseButton::kNone) m.button = held_;
    held_ = MouseButton::kNone;
  } else if (m.action == MouseAction::kPress && m.button != MouseButton::kWheelUp &&
             m.button != MouseButton::kWheelDown) {
    held_ = m.button;
  }
}

std::optional<Key> KeyReader::Next(int64_t now_ms) {
  while (true) {
    if (!ready_.empty()) {
      Key k = ready_.front();
      ready_.pop_front();
      return k;
    }
    bool alt_due = alt_pending_ && now_ms - alt_ms_ >= kAltEntryPauseMs;
    if (bytes_.empty()) {
      if (alt_due) return TakeAltCode();
      return std::nullopt;
    }
    Decoded d = DecodeKey(bytes_, now_ms - last_byte_ms_, options_);
    switch (d.kind) {
      case Decoded::Kind::kIncomplete:
        if (alt_due) return TakeAltCode();
        return std::nullopt;
      case Decoded::Kind::kNoMatch:
        bytes_.erase(0, d.length);
        break;
      case Decoded::Kind::kAltDigit:
        bytes_.erase(0, d.length);
        alt_code_ = (alt_code_ * 10 + d.digit) % 256;
        alt_pending_ = true;
        alt_ms_ = last_byte_ms_;
        break;
      case Decoded::Kind::kKey:
        bytes_.erase(0, d.length);
        if (IsMouse(d.key)) NoteMouse(&d.key);
        if (alt_pending_) {
          ready_.push_back(d.key);
          return TakeAltCode();
        }
        return d.key;
    }
  }
}

std::optional<int64_t> KeyReader::Deadline() const {
  std::optional<int64_t> t;
  if (!ready_.empty()) return last_byte_ms_;
  if (!bytes_.empty()) t = last_byte_ms_ + kEscTimeoutMs;
  if (alt_pending_ && (!t || alt_ms_ + kAltEntryPauseMs < *t)) t = alt_ms_ + kAltEntryPauseMs;
  return t;
}

}  // namespace fv::platform

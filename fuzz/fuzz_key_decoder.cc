// The key decoder on any terminal bytes: one key at a time with every idle time, and the
// key reader fed in chunks at fuzzed times. A decoded key never claims more bytes than it
// was given, a timed-out prefix is never left waiting, every proper prefix of a sequence
// waits for more, a mouse event is a whole one, and the reader gives back everything once
// time has passed. An input whose first byte has bit 2 set is instead a stream of keys and
// mouse reports (SGR and X10) made from its bytes, fed in fuzzed pieces: the reader must
// give back exactly those keys and events.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

using fv::fuzz::Check;
using fv::platform::Decoded;
using fv::platform::DecodeKey;
using fv::platform::DecoderOptions;
using fv::platform::Key;
using fv::platform::MouseAction;
using fv::platform::MouseButton;

void CheckMouse(const Key& key) {
  if (!fv::platform::IsMouse(key)) {
    Check(key.mouse == fv::platform::MouseEvent{}, "a key with a mouse event in it");
    return;
  }
  const auto& m = key.mouse;
  Check(m.col >= 1 && m.row >= 1, "a mouse event off the terminal");
  Check(m.button <= MouseButton::kWheelDown && m.action <= MouseAction::kDrag, "no such event");
  const bool wheel = m.button == MouseButton::kWheelUp || m.button == MouseButton::kWheelDown;
  Check(!wheel || m.action == MouseAction::kPress, "the wheel released or dragged");
  Check(m.button != MouseButton::kNone || m.action == MouseAction::kRelease,
        "a press or drag of no button");
  Check((key.shift & ~(2 | 4 | 8)) == 0, "mouse modifiers beyond Shift, Ctrl and Alt");
}

// The mixed stream: each step takes a byte (and its values) from `in`.
struct Stream {
  std::string bytes;
  std::vector<Key> keys;
};

Stream MakeStream(std::string_view in) {
  struct Plain {
    const char* bytes;
    Key key;
  };
  static const Plain kPlain[] = {
      {"a", Key{'a'}},        {"\r", Key{13}},          {"\x1b[A", Key{0, 72}},
      {"\x1bOP", Key{0, 59}}, {"\x1b[15~", Key{0, 63}}, {"\x1b[1;5D", Key{0, 115, 4}},
      {"\xc3\xa9", Key{130}}, {"M", Key{'M'}},          {"<", Key{'<'}},
  };
  Stream s;
  auto take = [&]() -> uint8_t {
    if (in.empty()) return 0;
    const auto b = static_cast<uint8_t>(in[0]);
    in.remove_prefix(1);
    return b;
  };
  MouseButton held = MouseButton::kNone;
  while (!in.empty() && s.keys.size() < 200) {
    const uint8_t op = take();
    if (op < 128) {
      const Plain& p = kPlain[op % std::size(kPlain)];
      s.bytes += p.bytes;
      s.keys.push_back(p.key);
      continue;
    }
    // A mouse report: button 0-2 or the wheel, modifiers, motion, release, form.
    const uint8_t how = take();
    const int button = how % 5;  // 3 and 4: wheel up and down
    const int mods = (how >> 3) & 7;
    const bool release = button < 3 && (op & 1);
    const bool motion = button < 3 && !release && (op & 2);
    const bool x10 = op & 4;
    // X10 says 1 to 223; SGR any column a 16-bit cell number can hold.
    int col = take(), row = take();
    if (x10) {
      col = col % 223 + 1;
      row = row % 223 + 1;
    } else {
      col = (col | take() << 8) % 0xFFFF + 1;
      row += 1;
    }
    int code = (button < 3 ? button : 64 + button - 3) | mods << 2 | (motion ? 32 : 0);
    uint8_t shift = (mods & 1 ? 2 : 0) | (mods & 2 ? 8 : 0) | (mods & 4 ? 4 : 0);
    MouseButton b = button < 3
                        ? static_cast<MouseButton>(static_cast<int>(MouseButton::kLeft) + button)
                    : button == 3 ? MouseButton::kWheelUp
                                  : MouseButton::kWheelDown;
    const MouseAction a = release  ? MouseAction::kRelease
                          : motion ? MouseAction::kDrag
                                   : MouseAction::kPress;
    if (x10) {
      if (release) code = 3 | mods << 2;
      s.bytes += "\x1b[M";
      s.bytes += static_cast<char>(32 + code);
      s.bytes += static_cast<char>(32 + col);
      s.bytes += static_cast<char>(32 + row);
      // The X10 release names no button: the reader gives it the one held.
      if (release) b = held;
    } else {
      char report[48];
      std::snprintf(report, sizeof report, "\x1b[<%d;%d;%d%c", code, col, row, release ? 'm' : 'M');
      s.bytes += report;
    }
    if (a == MouseAction::kRelease) {
      held = MouseButton::kNone;
    } else if (a == MouseAction::kPress && button < 3) {
      held = b;
    }
    s.keys.push_back(fv::platform::MouseKey(b, a, col, row, shift));
  }
  return s;
}

void CheckStream(std::string_view in, const DecoderOptions& options) {
  const Stream s = MakeStream(in);
  // Pieces of 1 to 16 bytes, each within the Esc timeout of the one before.
  fv::platform::KeyReader reader(options);
  std::vector<Key> got;
  int64_t now = 0;
  size_t cut = 0;
  for (size_t at = 0; at < s.bytes.size();) {
    const size_t piece = 1 + (in.empty() ? 0 : static_cast<uint8_t>(in[cut++ % in.size()]) % 16);
    reader.Feed(std::string_view(s.bytes).substr(at, piece), now);
    at += piece;
    now += fv::platform::kEscTimeoutMs - 1;
    while (auto k = reader.Next(now)) got.push_back(*k);
  }
  while (auto k = reader.Next(now + fv::platform::kEscTimeoutMs)) got.push_back(*k);
  Check(got == s.keys, "the keys and mouse events of a stream came back otherwise");
}

void CheckOneKey(std::string_view bytes, const DecoderOptions& options) {
  const Decoded waiting = DecodeKey(bytes, 0, options);
  const Decoded timed_out = DecodeKey(bytes, fv::platform::kEscTimeoutMs, options);
  Check(timed_out.kind != Decoded::Kind::kIncomplete, "a timed-out prefix waits for more");
  for (const Decoded& d : {waiting, timed_out}) {
    if (d.kind == Decoded::Kind::kIncomplete) continue;
    if (d.kind == Decoded::Kind::kKey) CheckMouse(d.key);
    Check(d.length >= 1 && d.length <= bytes.size(), "a key's length is outside its bytes");
    if (d.kind == Decoded::Kind::kAltDigit) Check(d.digit >= 0 && d.digit <= 9, "Alt digit");
  }
  // A key complete without waiting reads the same from its own bytes, unless those still
  // wait (a byte after Esc tells that the Esc was alone), and it was incomplete one byte
  // earlier (else a slow terminal would see another key).
  if (waiting.kind == Decoded::Kind::kKey || waiting.kind == Decoded::Kind::kAltDigit) {
    const Decoded alone = DecodeKey(bytes.substr(0, waiting.length), 0, options);
    Check(alone.kind == Decoded::Kind::kIncomplete ||
              (alone.kind == waiting.kind && alone.length == waiting.length &&
               alone.key == waiting.key && alone.digit == waiting.digit),
          "a key decodes differently without the bytes after it");
    for (size_t n = 1; n < waiting.length; ++n) {
      Check(DecodeKey(bytes.substr(0, n), 0, options).kind == Decoded::Kind::kIncomplete,
            "a proper prefix of a key is no longer incomplete");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const DecoderOptions options{.linux_console = (data[0] & 1) != 0};
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 2) {
    CheckStream(bytes, options);
    return 0;
  }

  for (size_t at = 0; at < bytes.size() && at < 64; ++at) CheckOneKey(bytes.substr(at), options);

  // The reader: chunks whose first byte gives their length (low nibble) and the time since
  // the last chunk (high nibble, in steps of 20 ms, so Esc timeouts and Alt pauses happen).
  fv::platform::KeyReader reader(options);
  int64_t now = 0;
  size_t keys = 0;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const auto head = static_cast<uint8_t>(rest[0]);
    rest.remove_prefix(1);
    now += (head >> 4) * 20;
    const std::string_view chunk = rest.substr(0, (head & 15) + 1u);
    rest.remove_prefix(chunk.size());
    while (const auto k = reader.Next(now)) ++keys, CheckMouse(*k);
    reader.Feed(chunk, now);
    while (const auto k = reader.Next(now)) ++keys, CheckMouse(*k);
    if (const auto deadline = reader.Deadline()) Check(*deadline >= 0, "a deadline before 0");
  }
  // Long after the last byte every byte has been taken, as a key or as noise.
  const int64_t later = now + fv::platform::kAltEntryPauseMs + fv::platform::kEscTimeoutMs;
  while (reader.Next(later)) Check(++keys <= 2 * bytes.size() + 1, "keys out of nothing");
  Check(!reader.HasBufferedInput(), "input left over after every timeout");
  Check(!reader.Deadline().has_value(), "a deadline with nothing buffered");
  return 0;
}

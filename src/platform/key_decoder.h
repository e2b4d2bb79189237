// Terminal input bytes to DOS keys. Pure logic: the time is always passed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace fv::platform {

// A lone Esc is told from the start of a sequence when nothing follows it for this long.
constexpr int64_t kEscTimeoutMs = 50;
// An Alt-digit code is delivered when no further Alt-digit arrives for this long.
constexpr int64_t kAltEntryPauseMs = 800;

struct DecoderOptions {
  // The Linux console sends F11 and F12 (ESC [23~, ESC [24~) for Shift-F1 and Shift-F2.
  bool linux_console = false;
};

struct Decoded {
  enum class Kind {
    kKey,         // `key`, from the first `length` bytes; a mouse report too (IsMouse)
    kAltDigit,    // Alt held with digit `digit`: part of an Alt-keypad code
    kIncomplete,  // a proper prefix of a sequence: wait for more bytes
    kNoMatch,     // the first `length` bytes are no key (unknown sequence, broken UTF-8)
  };
  Kind kind = Kind::kIncomplete;
  Key key;
  int digit = -1;
  size_t length = 0;
};

// Mouse reports come in the SGR form (ESC [ < b ; x ; y M, m for a release) and the X10
// form (ESC [ M and three bytes of 32 + value), as keys with terminal cell coordinates;
// reports programs never ask for (motion without a button, the side wheel, extra buttons)
// are kNoMatch over their whole length. An X10 release names no button (MouseButton::kNone).
//
// Decodes the key at the start of `bytes` (not empty). `idle_ms` is the time since the last
// of these bytes arrived: once it reaches kEscTimeoutMs nothing more is expected, and a
// prefix is taken for what it is on its own (ESC alone is Esc, ESC [ is Alt-[).
Decoded DecodeKey(std::string_view bytes, int64_t idle_ms, const DecoderOptions& options = {});

// Bytes in, keys out, with the Alt-keypad entry kept across keys: Alt-digits build a code
// (value * 10 + digit, modulo 256) that comes out as a character with shift flags 8 when a
// key that is not an Alt-digit arrives (before that key) or after kAltEntryPauseMs. An X10
// mouse release gets the button of the press before it.
class KeyReader {
 public:
  explicit KeyReader(DecoderOptions options = {}) : options_(options) {}

  void Feed(std::string_view bytes, int64_t now_ms);
  // The next key, if one is complete at `now_ms`.
  std::optional<Key> Next(int64_t now_ms);
  // When Next can give a key without further input (a lone Esc, an Alt code), if ever.
  std::optional<int64_t> Deadline() const;
  bool HasBufferedInput() const { return !bytes_.empty() || !ready_.empty() || alt_pending_; }

 private:
  Key TakeAltCode();
  void NoteMouse(Key* key);

  DecoderOptions options_;
  std::string bytes_;
  int64_t last_byte_ms_ = 0;
  std::deque<Key> ready_;
  bool alt_pending_ = false;
  int alt_code_ = 0;
  int64_t alt_ms_ = 0;
  MouseButton held_ = MouseButton::kNone;  // the mouse button pressed last and not released
};

}  // namespace fv::platform

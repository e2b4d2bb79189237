// The key decoder on any terminal bytes: one key at a time with every idle time, and the
// key reader fed in chunks at fuzzed times. A decoded key never claims more bytes than it
// was given, a timed-out prefix is never left waiting, every proper prefix of a sequence
// waits for more, and the reader gives back everything once time has passed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

using fv::fuzz::Check;
using fv::platform::Decoded;
using fv::platform::DecodeKey;
using fv::platform::DecoderOptions;

void CheckOneKey(std::string_view bytes, const DecoderOptions& options) {
  const Decoded waiting = DecodeKey(bytes, 0, options);
  const Decoded timed_out = DecodeKey(bytes, fv::platform::kEscTimeoutMs, options);
  Check(timed_out.kind != Decoded::Kind::kIncomplete, "a timed-out prefix waits for more");
  for (const Decoded& d : {waiting, timed_out}) {
    if (d.kind == Decoded::Kind::kIncomplete) continue;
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
    while (reader.Next(now)) ++keys;
    reader.Feed(chunk, now);
    while (reader.Next(now)) ++keys;
    if (const auto deadline = reader.Deadline()) Check(*deadline >= 0, "a deadline before 0");
  }
  // Long after the last byte every byte has been taken, as a key or as noise.
  const int64_t later = now + fv::platform::kAltEntryPauseMs + fv::platform::kEscTimeoutMs;
  while (reader.Next(later)) Check(++keys <= 2 * bytes.size() + 1, "keys out of nothing");
  Check(!reader.HasBufferedInput(), "input left over after every timeout");
  Check(!reader.Deadline().has_value(), "a deadline with nothing buffered");
  return 0;
}

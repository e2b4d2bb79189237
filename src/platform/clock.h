// Delays and the speaker.
#pragma once

#include <cstdint>

namespace fv::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Delay(int ms) = 0;
  virtual int64_t NowMs() = 0;  // monotonic
};

}  // namespace fv::platform

// The real clock: delays really wait.
#pragma once

#include "platform/clock.h"

namespace fv::platform {

class SystemClock : public Clock {
 public:
  void Delay(int ms) override;
  int64_t NowMs() override;  // monotonic
};

}  // namespace fv::platform

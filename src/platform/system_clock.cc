#include "platform/system_clock.h"

#include <time.h>

#include <cerrno>

namespace fv::platform {

void SystemClock::Delay(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // A signal handled meanwhile must not cut the delay short.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int64_t SystemClock::NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace fv::platform

#include "platform/orderly_end.h"

#include <csignal>

namespace fv::platform {
namespace {
// Signal handlers read and write these, so they are plain flags.
volatile sig_atomic_t g_allowed = 0;
volatile sig_atomic_t g_signal = 0;
}  // namespace

void AllowOrderlyEnd(bool allowed) { g_allowed = allowed ? 1 : 0; }
bool OrderlyEndAllowed() { return g_allowed != 0; }

bool RequestOrderlyEnd(int sig) {
  if (g_signal != 0) return false;
  g_signal = sig;
  return true;
}

bool OrderlyEndRequested() { return g_signal != 0; }
int OrderlyEndSignal() { return g_signal; }
void ClearOrderlyEnd() { g_signal = 0; }

}  // namespace fv::platform

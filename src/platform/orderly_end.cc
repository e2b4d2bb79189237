#include "platform/orderly_end.h"

#include <csignal>

namespace fv::platform {
namespace {
// Signal handlers read and write these, so they are plain flags.
volatile sig_atomic_t g_allowed = 0;
volatile sig_atomic_t g_signal = 0;

// While the end runs the terminal may be gone: a write to it must fail, not kill (SIGPIPE),
// and restoring its modes must not stop the program (SIGTTOU, SIGTTIN).
constexpr int kTerminalSignals[] = {SIGPIPE, SIGTTOU, SIGTTIN};

void IgnoreTerminalSignals() {
  for (const int sig : kTerminalSignals) {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);  // async-signal-safe
  }
}
}  // namespace

void AllowOrderlyEnd(bool allowed) { g_allowed = allowed ? 1 : 0; }
bool OrderlyEndAllowed() { return g_allowed != 0; }

bool IsOrderlyEndSignal(int sig) { return sig == SIGHUP || sig == SIGTERM || sig == SIGINT; }

bool RequestOrderlyEnd(int sig) {
  if (g_signal != 0) return false;
  g_signal = sig;
  IgnoreTerminalSignals();
  return true;
}

bool OrderlyEndRequested() { return g_signal != 0; }
int OrderlyEndSignal() { return g_signal; }
void ClearOrderlyEnd() { g_signal = 0; }

HeldEndingSignals::HeldEndingSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

HeldEndingSignals::~HeldEndingSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace fv::platform

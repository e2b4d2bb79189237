// Ending in order on SIGHUP, SIGTERM and SIGINT: a program with work to finish (the editor's
// session end, fvinfo's renames) asks for it, and then those signals, or a terminal that has
// gone away, make the next key read throw EndRequested instead of ending the process, so that
// the program can finish its files. There is one end request per run, however many signals
// and read errors announce it: once it is made, further ending signals are held until the
// program has finished (RunProgram then ends as the first signal would), and a terminal that
// is gone can no longer stop the program through SIGPIPE, SIGTTOU or SIGTTIN. SIGKILL still
// ends everything.
#pragma once

#include <csignal>
#include <stdexcept>

namespace fv::platform {

class EndRequested : public std::runtime_error {
 public:
  EndRequested() : std::runtime_error("the program was asked to end") {}
};

void AllowOrderlyEnd(bool allowed);
bool OrderlyEndAllowed();
// The signals that ask for the end in order when it is allowed: SIGHUP, SIGTERM, SIGINT.
bool IsOrderlyEndSignal(int sig);
// Records the request (async-signal-safe); false when one was already made. The first
// request also ignores the signals a lost terminal would stop or kill the program with.
bool RequestOrderlyEnd(int sig);
bool OrderlyEndRequested();
// The signal that asked for the end (SIGHUP when the terminal went away), 0 when none did.
int OrderlyEndSignal();
// Forgets a request (tests run many programs in one process).
void ClearOrderlyEnd();

// For a program without key reads (fvdoc): SIGHUP, SIGTERM and SIGINT are blocked while it
// lives, so that work which must not be cut half way is finished; one that came meanwhile
// then ends the program as usual.
class HeldEndingSignals {
 public:
  HeldEndingSignals();
  ~HeldEndingSignals();
  HeldEndingSignals(const HeldEndingSignals&) = delete;
  HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace fv::platform

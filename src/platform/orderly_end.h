// Ending in order on SIGHUP and SIGTERM: a program with unsaved work (the editor) asks for
// it, and then those signals, or a terminal that has gone away, make the next key read throw
// EndRequested instead of ending the process, so that the program can finish its files. A
// second such signal during that end ends the program at once.
#pragma once

#include <stdexcept>

namespace fv::platform {

class EndRequested : public std::runtime_error {
 public:
  EndRequested() : std::runtime_error("the program was asked to end") {}
};

void AllowOrderlyEnd(bool allowed);
bool OrderlyEndAllowed();
// Records the request (async-signal-safe); false when one was already made.
bool RequestOrderlyEnd(int sig);
bool OrderlyEndRequested();
// The signal that asked for the end (SIGHUP when the terminal went away), 0 when none did.
int OrderlyEndSignal();
// Forgets a request (tests run many programs in one process).
void ClearOrderlyEnd();

}  // namespace fv::platform

// The real host for a program's main(): terminal, files, children, signals and errors.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace fv::platform {

struct ProgramInfo {
  std::string name;     // "fvread"
  std::string summary;  // one line for --help
  std::string usage;    // "fvread [FILE [FRAME]]"
};

using EntryFunction = std::function<int(Platform&, const Args&)>;

// Answers --help and --version without touching the screen; otherwise builds the real
// platform (the terminal is taken over at the first screen output or key read), runs the
// entry function, and restores the terminal on every exit. An IoError ends the program with
// one line on standard error naming the program, the DOS code and the file; the code is the
// exit status. SIGTERM, SIGHUP and SIGINT restore the terminal before the program ends.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const EntryFunction& entry);

}  // namespace fv::platform

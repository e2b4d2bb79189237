// The real host for a program's main(): terminal, files, children, signals and errors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fv::platform {

struct ProgramInfo {
  std::string name;     // "fvread"
  std::string summary;  // one line for --help
  std::string usage;    // "fvread [FILE [FRAME]]"
  // More lines of --help after the options (keys, arguments), each ending with a newline.
  std::string details = {};
  // Ctrl-L paints the terminal anew instead of reaching the program as a key.
  bool redraw_key = false;
  // The program takes the mouse (TakeMouse, mouse_option.h): --help tells of --no-mouse.
  bool mouse = false;
};

using EntryFunction = std::function<int(Platform&, const Args&)>;

// Answers --help and --version without touching the screen; otherwise builds the real
// platform (the terminal is taken over at the first screen output or key read), runs the
// entry function, and restores the terminal on every exit. An IoError ends the program with
// one line on standard error naming the program, the DOS code and the file; the code is the
// exit status. SIGTERM, SIGHUP and SIGINT restore the terminal before the program ends; while
// the program allows its orderly end (orderly_end.h) they ask for that end instead, and the
// program then ends as the first of them would once its entry function has returned. A crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL) restores the terminal too, then ends as it would have.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const EntryFunction& entry);

// Why a program ended, for the shell: RunProgram prints each line on standard error, after
// the program's name, once the terminal is given back, so the reason stays readable after
// the screen is cleared.
void ReportAtEnd(std::string line);
// The lines reported and not yet printed, which are then forgotten (RunProgram, tests).
std::vector<std::string> TakeEndReports();

}  // namespace fv::platform

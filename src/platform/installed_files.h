// Where the running program and the files installed with it are.
#pragma once

#include <string>

namespace fv::platform {

// The folder of the running program (empty when the host cannot tell).
std::string ProgramDirectory();

// Where the help documents of a program started without FV_HELP_DIR are: the first of the
// program's ../share/folivane, the installed and the built folder that holds "fvread.doc",
// or empty.
std::string InstalledHelpFolder();

}  // namespace fv::platform

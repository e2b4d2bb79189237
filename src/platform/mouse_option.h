// Whether a program takes the mouse: `--no-mouse` on its command line or FV_MOUSE=0 leave
// the mouse to the terminal (its own selection and copying).
#pragma once

#include "platform/environment.h"
#include "platform/platform.h"

namespace fv::platform {

// False when `args` hold "--no-mouse" (every one is taken out of them) or FV_MOUSE is 0,
// no, off or false (any case); true otherwise.
bool MouseWanted(Args& args, const Environment& env);

// The first line of the entry function of a program that acts on the mouse:
//   const Args args = TakeMouse(platform, all_args);
// turns mouse reports on unless refused and returns the arguments without "--no-mouse".
// When refused, FV_MOUSE=0 is set in the program's environment, so that the programs it
// starts on the same terminal leave the mouse alone too.
Args TakeMouse(Platform& platform, const Args& args);

}  // namespace fv::platform

// fvkeys: shows the codes of every key pressed, to see what the terminal delivers.
#pragma once

#include "platform/platform.h"

namespace fv::keys {

// Lists each key with its name, character code, scan code and shift flags until Esc is
// pressed twice in a row; then clears the screen. Returns 0. Mouse events are listed too
// (unless --no-mouse or FV_MOUSE=0), with the cell of the screen they fall on.
int RunKeyCheck(platform::Platform& platform, const platform::Args& args);

}  // namespace fv::keys

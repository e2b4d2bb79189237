// The services a program runs on, bundled; programs receive it by reference.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/child.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "platform/text_screen.h"

namespace fv::platform {

struct Platform {
  TextScreen& screen;
  Console& console;
  Environment& env;
  DosFileSystem& fs;
  ChildRunner& children;
  Clock& clock;
  // Plain line output outside the full-screen display (the launcher's messages).
  std::ostream& out;
};

using Args = std::vector<std::string>;  // the arguments after the program name

}  // namespace fv::platform

#include "platform/mouse_option.h"

#include <algorithm>
#include <string>

#include "platform/ascii.h"

namespace fv::platform {

bool MouseWanted(Args& args, const Environment& env) {
  const auto refused = std::remove(args.begin(), args.end(), "--no-mouse");
  bool wanted = refused == args.end();
  args.erase(refused, args.end());
  if (const std::optional<std::string> value = env.Get("FV_MOUSE")) {
    for (const char* off : {"0", "no", "off", "false"}) {
      if (EqualIgnoreCase(*value, off)) wanted = false;
    }
  }
  return wanted;
}

Args TakeMouse(Platform& platform, const Args& args) {
  Args rest = args;
  const bool wanted = MouseWanted(rest, platform.env);
  // A program started from this one (the help's reader) runs on the same terminal: it leaves
  // the mouse alone as well.
  if (!wanted) platform.env.Set("FV_MOUSE", "0");
  platform.console.EnableMouse(wanted);
  return rest;
}

}  // namespace fv::platform

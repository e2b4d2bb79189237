// Child processes run through the command interpreter.
#pragma once

#include <string_view>

namespace fv::platform {

class ChildRunner {
 public:
  virtual ~ChildRunner() = default;
  // Runs the command interpreter with a DOS command line: "/C<text>" runs <text>, an empty
  // line starts the interpreter for the user. Waits for it and returns the DOS error code of
  // the start (0 started, 2 not found, 5 not allowed, 8 out of memory).
  virtual int Run(std::string_view command_line) = 0;
};

}  // namespace fv::platform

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
  // Run, and when the child ran, `prompt` on the child's own screen and one key before the
  // terminal is taken back, so that what the child printed can be read. Without a terminal
  // there is nothing to read: the default only runs the child.
  virtual int RunAndPause(std::string_view command_line, std::string_view prompt) {
    (void)prompt;
    return Run(command_line);
  }
};

}  // namespace fv::platform

// Child processes on the host: the command interpreter run with the terminal handed over.
#pragma once

#include <string>
#include <string_view>

#include "platform/child.h"
#include "platform/console.h"
#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "platform/installed_files.h"

namespace fv::platform {

// Runs COMSPEC (a DOS path or a host path), else SHELL, else /bin/sh. "/C<text>" runs <text>
// with the interpreter's -c; an empty command line starts it for the user. program_dir goes
// first on the child's PATH so that the system's own programs are found.
class ShellChildRunner : public ChildRunner {
 public:
  ShellChildRunner(const Environment& env, const DosFileSystem& fs, Console& console,
                   std::string program_dir);
  int Run(std::string_view command_line) override;
  int RunAndPause(std::string_view command_line, std::string_view prompt) override;

 private:
  int RunWith(std::string_view command_line, const std::string_view* prompt);

  const Environment& env_;
  const DosFileSystem& fs_;
  Console& console_;
  std::string program_dir_;
};

}  // namespace fv::platform

// DOS paths on the host: drives, separators, case-insensitive names, current directory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment.h"

namespace fv::platform {

struct PathParts {
  std::string dir;   // ends with a backslash
  std::string name;  // without extension
  std::string ext;   // with its dot, or empty
};

// Fault tests make a host operation on a file fail as a full or failing disk would.
enum class FileOperation { kOpen, kWrite, kClose, kRename, kUnlink };
struct FileFault {
  int error = 0;      // errno the operation fails with; 0 lets it run
  bool half = false;  // a write first puts half of its bytes on the disk
};
// Called before each such operation with the DOS name of the file (for a rename the old
// name); an empty hook, the default, injects nothing.
using FileFaultHook = std::function<FileFault(FileOperation operation, const std::string& name)>;
// Called with the name of each step of a multi-file rewrite (the link files' session end)
// just before it runs, when set. Tests throw from it to stop the rewrite at that step.
using StepHook = std::function<void(std::string_view step)>;
struct FileHooks {
  FileFaultHook fault;
  StepHook step;
};

class DosFileSystem {
 public:
  // Drive X: maps to the host folder named by FV_DRIVE_X in `env`.
  explicit DosFileSystem(const Environment& env);

  // Turns a DOS path (either separator, optional drive, relative to the current directory or
  // absolute) into a host path. Existing components are found without regard to ASCII case
  // (exact name first, else the first match in byte order); a missing last component is kept
  // as given. Returns 0, or 3 when a directory on the way does not exist or the drive is not
  // mapped.
  int ToHost(std::string_view dos_path, std::string* host) const;

  // The current directory in DOS form without a trailing backslash, except a root ("C:\").
  // Under a mapped drive "X:\...", otherwise the host path with backslashes ("\home\ann").
  std::string CurrentDir() const;
  // Changes the current directory (and with "X:" the drive). 0, 3 or 15.
  int ChangeDir(std::string_view dos_path);

  // A full DOS path for `path` against the current directory, "." and ".." resolved, in the
  // form of CurrentDir (upper case is not forced).
  std::string ExpandPath(std::string_view dos_path) const;
  // Splits a path into directory (up to and with the last backslash), name and extension.
  static PathParts SplitPath(std::string_view path);

  // Test hooks, empty unless a test sets them; every file operation and rewrite step made
  // through this file system, or through a file opened with it, asks them.
  void SetFaultHook(FileFaultHook hook) { hooks_->fault = std::move(hook); }
  void SetStepHook(StepHook hook) { hooks_->step = std::move(hook); }
  FileFault Fault(FileOperation operation, const std::string& name) const {
    return hooks_->fault ? hooks_->fault(operation, name) : FileFault{};
  }
  void Step(std::string_view name) const {
    if (hooks_->step) hooks_->step(name);
  }
  // Held by each open file as well, so that a file may outlive the file system it was opened
  // with.
  std::shared_ptr<const FileHooks> hooks() const { return hooks_; }
  // A second file system over the same disk (host paths as they are) asks the first one's
  // hooks, so a test's faults reach the files it writes too.
  void ShareHooks(const DosFileSystem& other) { hooks_ = other.hooks_; }

 private:
  // A resolved location: a drive letter (0 for the host's own root) and the components below
  // that root.
  struct Location {
    char drive = 0;
    std::vector<std::string> parts;
    bool trailing_separator = false;
  };
  std::string DriveRoot(char drive) const;  // empty when unmapped
  Location CurrentLocation() const;
  Location Resolve(std::string_view dos_path) const;
  bool HostPathOnDrive(std::string_view path, Location* location) const;
  static std::string Format(const Location& location);

  const Environment& env_;
  char current_drive_ = 0;  // the drive last made current, preferred when roots overlap
  // Shared with the files opened through it and with a file system that shares them.
  std::shared_ptr<FileHooks> hooks_ = std::make_shared<FileHooks>();
};

}  // namespace fv::platform

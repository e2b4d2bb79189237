// DOS paths on the host: drives, separators, case-insensitive names, current directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace fv::platform {

struct PathParts {
  std::string dir;   // ends with a backslash
  std::string name;  // without extension
  std::string ext;   // with its dot, or empty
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
};

}  // namespace fv::platform

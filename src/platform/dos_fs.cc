/*
 * Turns DOS paths into host paths and back through a Location: a drive letter plus the components
 * below that drive's root. Resolve builds it from the text and the current directory, ToHost then
 * walks it on the disk matching names without regard to case, and Format writes it out as DOS
 * text. The current directory is the process's own and drive roots are read from the environment
 * at each use, so current_drive_ is the only changing state kept here, set by ChangeDir once chdir
 * has succeeded.
 */
#include "platform/dos_fs.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/dos_error.h"

namespace fv::platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The drive letter of "X:..." (upper case), or 0.
char DriveOf(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    char c = UpperAscii(path[0]);
    if (c >= 'A' && c <= 'Z') return c;
  }
  return 0;
}

// Empty components vanish, so "\a//b\" gives "a" and "b"; callers that care about a trailing
// separator must test the text themselves.
std::vector<std::string> SplitComponents(std::string_view text) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i > start) parts.emplace_back(text.substr(start, i - start));
  }
  return parts;
}

std::string GetCwd() {
  std::string buf(PATH_MAX, '\0');
  // ERANGE means the buffer is too small, so it doubles and tries again. Any other failure, such
  // as a removed directory, gives an empty string.
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The name under which `name` exists in `dir`: itself when it exists as given, else the first
// entry in byte order that equals it without regard to ASCII case. Empty when none does.
std::string FindEntry(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat, not stat, so a link whose target is missing still counts as an existing name.
  if (lstat(JoinHost(dir, name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::string();
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    // readdir promises no order, so the smallest match is kept to make the answer repeatable: for
    // "readme", "README" wins over "Readme".
    if (EqualIgnoreCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DosFileSystem::DosFileSystem(const Environment& env) : env_(env) {}

std::string DosFileSystem::DriveRoot(char drive) const {
  if (drive < 'A' || drive > 'Z') return std::string();
  std::string name = "FV_DRIVE_";
  name += drive;
  std::optional<std::string> value = env_.Get(name);
  if (!value || value->empty()) return std::string();
  // Resolved, so that the current directory (always a resolved path) can be matched against it.
  if (char* real = realpath(value->c_str(), nullptr)) {
    std::string root(real);
    free(real);
    return root;
  }
  // realpath fails for a folder that does not exist; the value is then used as given, less its
  // trailing slashes.
  std::string root = *value;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

DosFileSystem::Location DosFileSystem::CurrentLocation() const {
  Location loc;
  std::string cwd = GetCwd();
  std::string best_root;
  auto under = [&cwd](const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    // The match must end at a component boundary, or a root of /home/ann would also claim
    // /home/anna.
    return cwd.compare(0, root.size(), root) == 0 &&
           (cwd.size() == root.size() || cwd[root.size()] == '/');
  };
  std::string preferred = DriveRoot(current_drive_);
  if (under(preferred)) {
    loc.drive = current_drive_;
    best_root = preferred;
  } else {
    for (char d = 'A'; d <= 'Z'; ++d) {
      std::string root = DriveRoot(d);
      // The deepest root wins: with C on /dos and D on /dos/games, /dos/games/x is D:\x. Drives
      // sharing one root go to the first letter, unless the current drive was already preferred
      // above.
      if (under(root) && (loc.drive == 0 || root.size() > best_root.size())) {
        loc.drive = d;
        best_root = root;
      }
    }
  }
  std::string_view below(cwd);
  if (loc.drive != 0) below.remove_prefix(best_root == "/" ? 0 : best_root.size());
  loc.parts = SplitComponents(below);
  return loc;
}

// Expects a non-empty path, since it reads the last character. The match is on the text alone and
// is case-sensitive; loc is left untouched when no drive fits.
bool DosFileSystem::HostPathOnDrive(std::string_view path, Location* loc) const {
  std::vector<std::string> parts;
  for (std::string& part : SplitComponents(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  size_t depth = 0;
  char drive = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = DriveRoot(d);
    // A root of "/" would match every absolute path, and "\x" could then never mean the root of
    // the current drive.
    if (root.empty() || root == "/") continue;
    std::vector<std::string> root_parts = SplitComponents(root);
    // The size test must come first, because std::equal reads as many elements from parts as
    // root_parts holds.
    if (root_parts.size() > parts.size() ||
        !std::equal(root_parts.begin(), root_parts.end(), parts.begin())) {
      continue;
    }
    if (drive == 0 || root_parts.size() > depth ||
        (root_parts.size() == depth && d == current_drive_)) {
      drive = d;
      depth = root_parts.size();
    }
  }
  if (drive == 0) return false;
  loc->drive = drive;
  loc->parts.assign(parts.begin() + static_cast<std::ptrdiff_t>(depth), parts.end());
  loc->trailing_separator = IsSeparator(path.back()) && !loc->parts.empty();
  return true;
}

// With C:\GAMES current, "SAVE" gives C:\GAMES\SAVE, "\SAVE" normally C:\SAVE, and "D:SAVE" gives
// D:\SAVE.
DosFileSystem::Location DosFileSystem::Resolve(std::string_view dos_path) const {
  char drive = DriveOf(dos_path);
  std::string_view rest = drive != 0 ? dos_path.substr(2) : dos_path;
  bool absolute = !rest.empty() && IsSeparator(rest.front());

  Location loc;
  if (drive != 0 && absolute) {
    loc.drive = drive;
  } else if (absolute && HostPathOnDrive(rest, &loc)) {
    // A host path into a drive's folder (as a test or a user may pass) means that place.
    return loc;
  } else {
    Location cur = CurrentLocation();
    if (drive == 0 || cur.drive == drive) {
      loc.drive = cur.drive;
      if (!absolute) loc.parts = std::move(cur.parts);
    } else {
      // Another drive's own current directory is not kept; its root stands for it.
      loc.drive = drive;
    }
  }
  for (std::string& part : SplitComponents(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped, so a path cannot climb above its drive.
      if (!loc.parts.empty()) loc.parts.pop_back();
      continue;
    }
    loc.parts.push_back(std::move(part));
  }
  loc.trailing_separator = !rest.empty() && IsSeparator(rest.back()) && !loc.parts.empty();
  return loc;
}

std::string DosFileSystem::Format(const Location& location) {
  std::string out;
  if (location.drive != 0) {
    out += location.drive;
    out += ':';
  }
  out += '\\';
  for (size_t i = 0; i < location.parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += location.parts[i];
  }
  if (location.trailing_separator) out += '\\';
  return out;
}

int DosFileSystem::ToHost(std::string_view dos_path, std::string* host) const {
  // Host calls stop at the first NUL, so a path holding one would reach a different file than the
  // one named.
  if (dos_path.find('\0') != std::string_view::npos) return dos::kPathNotFound;
  Location loc = Resolve(dos_path);
  std::string path = "/";
  if (loc.drive != 0) {
    path = DriveRoot(loc.drive);
    if (path.empty()) return dos::kPathNotFound;
  }
  if (!IsDirectory(path)) return dos::kPathNotFound;
  for (size_t i = 0; i < loc.parts.size(); ++i) {
    const std::string& part = loc.parts[i];
    bool last = i + 1 == loc.parts.size();
    std::string found = FindEntry(path, part);
    if (found.empty()) {
      if (!last) return dos::kPathNotFound;
      found = part;  // a name about to be created is taken as given
    }
    path = JoinHost(path, found);
    // Only the components before the last must be directories; the last may be a file, a directory
    // or missing, which the caller has to check.
    if (!last && !IsDirectory(path)) return dos::kPathNotFound;
  }
  *host = std::move(path);
  return dos::kOk;
}

std::string DosFileSystem::CurrentDir() const { return Format(CurrentLocation()); }

int DosFileSystem::ChangeDir(std::string_view dos_path) {
  if (dos_path.empty()) return dos::kOk;
  char drive = DriveOf(dos_path);
  if (drive != 0) {
    std::string root = DriveRoot(drive);
    if (root.empty() || !IsDirectory(root)) return dos::kInvalidDrive;
    if (dos_path.size() == 2) {
      // A drive alone only changes the drive: staying on it keeps the directory.
      if (CurrentLocation().drive == drive) return dos::kOk;
      if (chdir(root.c_str()) != 0) return dos::kInvalidDrive;
      current_drive_ = drive;
      return dos::kOk;
    }
  }
  // Taken before chdir, because a relative path resolves against the current directory and would
  // mean another place afterwards.
  char new_drive = Resolve(dos_path).drive;
  std::string host;
  if (ToHost(dos_path, &host) != dos::kOk) return dos::kPathNotFound;
  if (!IsDirectory(host)) return dos::kPathNotFound;
  if (chdir(host.c_str()) != 0) {
    // A directory can vanish between the check and chdir; that is reported as a missing path, not
    // a missing file.
    int code = DosErrorFromErrno(errno);
    return code == dos::kFileNotFound ? dos::kPathNotFound : code;
  }
  current_drive_ = new_drive;
  return dos::kOk;
}

std::string DosFileSystem::ExpandPath(std::string_view dos_path) const {
  return Format(Resolve(dos_path));
}

PathParts DosFileSystem::SplitPath(std::string_view path) {
  PathParts parts;
  size_t dir_end = 0;  // length of the directory part
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) {
      dir_end = i;
      break;
    }
  }
  // "C:SAVE.DAT" has no separator, so the drive prefix "C:" becomes the directory part.
  if (dir_end == 0 && DriveOf(path) != 0) dir_end = 2;
  parts.dir = std::string(path.substr(0, dir_end));
  std::string_view file = path.substr(dir_end);
  // Searched only after the directory part, so a dot in a folder name is no extension. The last
  // dot counts: "SAVE.OLD.DAT" gives "SAVE.OLD" and ".DAT", while ".cfg" gives an empty name and
  // ".cfg".
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || file == "." || file == "..") {
    parts.name = std::string(file);
  } else {
    parts.name = std::string(file.substr(0, dot));
    parts.ext = std::string(file.substr(dot));
  }
  return parts;
}

}  // namespace fv::platform

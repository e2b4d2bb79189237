/*
 * Finds the running program's folder through Linux's /proc and picks the first candidate help
 * folder that holds the marker document.
 */
#include "platform/installed_files.h"

#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fv::platform {

std::string ProgramDirectory() {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink does not report truncation, so a result that fills the buffer may be cut short and
  // counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return std::string();
  // A program at "/fv" gives "/", since an empty result means failure.
  return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

std::string InstalledHelpFolder() {
  std::vector<std::string> candidates;
  const std::string program = ProgramDirectory();
  if (!program.empty()) candidates.push_back(program + "/../share/folivane");
  candidates.push_back(FV_INSTALL_DATADIR);
  candidates.push_back(FV_BUILD_DATADIR);
  for (const std::string& c : candidates) {
    std::error_code ec;
    // With `ec`, a folder that cannot be examined is passed over instead of throwing.
    if (!c.empty() && std::filesystem::exists(std::filesystem::path(c) / "fvread.doc", ec)) {
      return std::filesystem::weakly_canonical(c, ec).string();
    }
  }
  return "";
}

}  // namespace fv::platform

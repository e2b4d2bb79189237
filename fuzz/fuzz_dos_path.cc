// DOS path expansion on any text, in a small tree with two drives, one inside the other:
// a split path joins back to itself, an expanded path is full, free of "." and "..", and
// expands to itself again; a path found on the host is absolute; a directory changed to is
// the current directory afterwards. Paths are the input's lines (NUL separated).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/ascii.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"

namespace {

using fv::fuzz::Check;
using fv::platform::DosFileSystem;

void CheckExpanded(const std::string& full) {
  Check(!full.empty(), "an empty expansion");
  const size_t body = full.size() >= 2 && full[1] == ':' ? 2 : 0;
  Check(full.size() > body && full[body] == '\\', "an expansion without its root");
  size_t start = body + 1;
  while (start <= full.size()) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    const std::string_view part = std::string_view(full).substr(start, end - start);
    Check(part != "." && part != "..", "a dot component in an expansion");
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // One tree for the process, removed at its end.
  static struct Tree {
    Tree() {
      std::filesystem::create_directories(tp.Path("DOCS/Sub"));
      std::filesystem::create_directories(tp.Path("docs2"));
      tp.WriteFile("DOCS/Guide.DOC", "x");
      tp.WriteFile("README", "x");
      tp.env().Set("FV_DRIVE_D", tp.Path("DOCS"));
      tp.env().Set("FV_DRIVE_E", tp.Path("missing"));
    }
    fv::testing::TestPlatform tp;
  } tree;
  fv::testing::TestPlatform* tp = &tree.tp;

  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string dir = tp->dir();
  DosFileSystem fs(tp->env());
  for (int n = 0; n < 8 && !rest.empty(); ++n) {
    const size_t end = rest.find('\0');
    const std::string_view path = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);

    const fv::platform::PathParts parts = DosFileSystem::SplitPath(path);
    Check(parts.dir + parts.name + parts.ext == path, "a split path does not join back");

    const std::string full = fs.ExpandPath(path);
    CheckExpanded(full);
    Check(fs.ExpandPath(full) == full, "an expanded path expands to another");

    std::string host;
    const int rc = fs.ToHost(path, &host);
    Check(rc == 0 || rc == fv::platform::dos::kPathNotFound, "ToHost code");
    if (rc == 0) Check(!host.empty() && host[0] == '/', "a host path that is not absolute");

    const bool on_drive = full.size() >= 2 && full[1] == ':';
    if (fs.ChangeDir(path) == 0 && on_drive && !path.empty() &&
        !(path.size() == 2 && path[1] == ':')) {
      std::string want = full;
      if (want.size() > 3 && want.back() == '\\') want.pop_back();
      Check(fv::platform::EqualIgnoreCase(fs.CurrentDir(), want),
            "the current directory is not the one changed to");
    }
    (void)fs.CurrentDir();
  }
  Check(chdir(dir.c_str()) == 0, "back to the tree");
  return 0;
}

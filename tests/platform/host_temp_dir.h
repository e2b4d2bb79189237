// A scratch folder for tests of the host layer: made under the system's temporary folder,
// made current, and removed afterwards (the previous current directory comes back).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace fv::platform::host_test {

// Not copyable, because two owners would both remove the folder. The current directory is
// process-wide, so objects alive together must be nested.
class HostTempDir {
 public:
  HostTempDir() {
    old_cwd_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "fvhost.XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Resolves symbolic links, so that paths built from root_ compare equal to what current_path()
    // reports.
    root_ = std::filesystem::canonical(pattern).string();
    std::filesystem::current_path(root_);
  }
  ~HostTempDir() {
    // The error_code overloads keep the destructor from throwing; the folder is left before it is
    // removed.
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    std::filesystem::remove_all(root_, ec);
  }
  HostTempDir(const HostTempDir&) = delete;
  HostTempDir& operator=(const HostTempDir&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(std::string_view rel) const { return root_ + "/" + std::string(rel); }
  void MakeDir(std::string_view rel) const { std::filesystem::create_directories(Path(rel)); }
  // Replaces an existing file; the parent folder must already exist, so call MakeDir first.
  void Write(std::string_view rel, std::string_view bytes) const {
    std::ofstream out(Path(rel), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file reads as an empty string; Exists tells the two apart.
  std::string Read(std::string_view rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::string_view rel) const { return std::filesystem::exists(Path(rel)); }
  // The names in a folder, sorted.
  std::set<std::string> List(std::string_view rel) const {
    // Directory iteration has no fixed order, so the set makes comparisons stable.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(rel))) {
      names.insert(e.path().filename().string());
    }
    return names;
  }

 private:
  std::string old_cwd_;
  std::string root_;
};

}  // namespace fv::platform::host_test

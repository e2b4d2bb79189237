// Advisory locks between programs that share an installation.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_fs.h"

namespace fv::platform {

enum class LockResult {
  kLocked,       // held until Release or the end of the handle
  kHeld,         // another holder has it (only when not waiting)
  kUnavailable,  // the file cannot be opened for writing, or locks cannot be had on it
};

// A lock on a byte range of a file, held through an open file of its own. It conflicts with
// every other holder of an overlapping range, in this process or another, binds nobody who
// does not ask for it (readers go on reading), and goes with the process however it ends,
// so a killed program leaves no stale lock. Child processes do not inherit it.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;

  // Opens `dos_path` for writing (made empty when missing and `create` is set; a link there
  // is never followed) and locks `length` bytes from `offset`, which may lie past the end.
  // With `wait`, waits for other holders to let go; otherwise gives kHeld at once.
  LockResult Lock(const DosFileSystem& fs, std::string_view dos_path, int64_t offset,
                  int64_t length, bool create, bool wait);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace fv::platform

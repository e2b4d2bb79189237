#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace fv::platform {

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

LockResult FileLock::Lock(const DosFileSystem& fs, std::string_view dos_path, int64_t offset,
                          int64_t length, bool create, bool wait) {
  Release();
  std::string host;
  if (fs.ToHost(dos_path, &host) != 0) return LockResult::kUnavailable;
  // Never blocks on a pipe or device; never follows a link planted under the name.
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return LockResult::kUnavailable;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return LockResult::kUnavailable;
  }
  // Locks of an open file description, not of the process: closing another descriptor of
  // the same file (the program's own catalogue handle) does not drop them, and two handles
  // in one process exclude each other as two programs do.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  int rc;
  do {
    rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    close(fd);
    return err == EAGAIN || err == EACCES ? LockResult::kHeld : LockResult::kUnavailable;
  }
  fd_ = fd;
  return LockResult::kLocked;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // the lock goes with the file
  fd_ = -1;
}

}  // namespace fv::platform

#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fv::platform {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kWriteLimit = 64 * 1024;

// Renaming and erasing change the disk: an input/output error there is a write error.
int ChangeError(int err) {
  const int code = DosErrorFromErrno(err);
  return code == dos::kDiskReadError ? dos::kDiskWriteError : code;
}

// Only a regular file (a symbolic link to one included) is a file of the store: a device or a
// pipe never ends, a directory or socket holds no bytes. They are refused with 5, what DOS says
// when a name cannot be opened as a file, before they are opened, so opening never blocks (a
// pipe without a writer) and never sets a device going. A device may be let through on
// request: the caller then checks it (a text source read as far as it goes, a device written).
bool RefusedKind(mode_t mode, bool devices_too) {
  return !(S_ISREG(mode) || (devices_too && S_ISCHR(mode)));
}

// Opens a host file without ever blocking.
int OpenHost(const std::string& host, int flags, bool devices_too, int* fd_out) {
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && RefusedKind(st.st_mode, devices_too)) {
    return dos::kAccessDenied;
  }
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return DosErrorFromErrno(errno);
  // The name may have been given to something else since the look above.
  if (fstat(fd, &st) != 0 || RefusedKind(st.st_mode, devices_too)) {
    close(fd);
    return dos::kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *fd_out = fd;
  return dos::kOk;
}

std::string HostFolder(const std::string& host) {
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// Where the folder does not let a new file be made but the old one may be written, the old
// one is emptied in place; only a plain file with no other name is, so no link is followed.
int TruncateInPlace(const std::string& host, int* fd_out) {
  int fd = open(host.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || ftruncate(fd, 0) != 0) {
    close(fd);
    return dos::kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *fd_out = fd;
  return dos::kOk;
}

// A new empty file under `host`. Made under a temporary name in the same folder and renamed
// onto the name, so whatever stood there (a file a reader still has open, a symbolic or hard
// link planted in a shared folder) is replaced as a whole and never written through.
int CreateHost(const DosFileSystem& fs, const std::string& host, const std::string& name,
               int* fd_out) {
  struct stat st {};
  if (lstat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return dos::kAccessDenied;
    // A device keeps its place; opening it cannot harm another file.
    if (S_ISCHR(st.st_mode)) return OpenHost(host, O_RDWR | O_TRUNC, true, fd_out);
    // DOS refuses to create over a read-only file.
    if (S_ISREG(st.st_mode) && access(host.c_str(), W_OK) != 0) return dos::kAccessDenied;
  } else if (errno == ENOENT) {
    st.st_mode = 0;
  } else {
    return DosErrorFromErrno(errno);
  }
  if (const FileFault f = fs.Fault(FileOperation::kOpen, name); f.error != 0) {
    return DosErrorFromErrno(f.error);
  }
  static unsigned serial = 0;
  const std::string folder = HostFolder(host);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = folder + "/.fv" + std::to_string(getpid()) + "." + std::to_string(++serial);
    fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    if ((err == EACCES || err == EPERM) && S_ISREG(st.st_mode)) {
      return TruncateInPlace(host, fd_out);
    }
    return DosErrorFromErrno(err);
  }
  int err = 0;
  if (const FileFault f = fs.Fault(FileOperation::kRename, name); f.error != 0) {
    err = f.error;
  } else if (rename(temp.c_str(), host.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    close(fd);
    unlink(temp.c_str());
    return ChangeError(err);
  }
  *fd_out = fd;
  return dos::kOk;
}

}  // namespace

FileFault DosFile::Fault(FileOperation op) const {
  return hooks_ && hooks_->fault ? hooks_->fault(op, name_) : FileFault{};
}

DosFile::~DosFile() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const IoError&) {
    // Nothing can be reported from here; Close() is where a failed write shows.
  }
  close(fd_);
}

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) {
    try {
      Flush();
    } catch (const IoError&) {
    }
    close(fd_);
  }
  hooks_ = std::move(other.hooks_);
  fd_ = other.fd_;
  readable_ = other.readable_;
  writable_ = other.writable_;
  name_ = std::move(other.name_);
  record_size_ = other.record_size_;
  rbuf_ = std::move(other.rbuf_);
  rpos_ = other.rpos_;
  rlen_ = other.rlen_;
  rbuf_offset_ = other.rbuf_offset_;
  next_cr_ = next_lf_ = -1;
  wbuf_ = std::move(other.wbuf_);
  wbuf_offset_ = other.wbuf_offset_;
  pos_ = other.pos_;
  read_limit_ = other.read_limit_;
  other.fd_ = -1;
  other.Reset();
  return *this;
}

void DosFile::Reset() {
  readable_ = writable_ = false;
  rbuf_.clear();
  rpos_ = rlen_ = 0;
  rbuf_offset_ = 0;
  next_cr_ = next_lf_ = -1;
  wbuf_.clear();
  wbuf_offset_ = 0;
  pos_ = 0;
  read_limit_ = -1;
}

int DosFile::Open(const DosFileSystem& fs, std::string_view dos_path, OpenMode mode,
                  int record_size, OpenKind kind) {
  if (fd_ >= 0) *this = DosFile();
  Reset();
  name_ = std::string(dos_path);
  record_size_ = std::max(1, record_size);
  if (dos_path.empty()) return dos::kFileNotFound;
  std::string host;
  if (int rc = fs.ToHost(dos_path, &host); rc != dos::kOk) return rc;
  int flags = mode == OpenMode::kRead ? O_RDONLY : mode == OpenMode::kWrite ? O_WRONLY : O_RDWR;
  if (const FileFault f = fs.Fault(FileOperation::kOpen, name_); f.error != 0) {
    return DosErrorFromErrno(f.error);
  }
  int fd = -1;
  if (int rc = OpenHost(host, flags, kind == OpenKind::kDevicesToo, &fd); rc != dos::kOk) {
    return rc;
  }
  hooks_ = fs.hooks();
  fd_ = fd;
  readable_ = mode != OpenMode::kWrite;
  writable_ = mode != OpenMode::kRead;
  return dos::kOk;
}

int DosFile::Create(const DosFileSystem& fs, std::string_view dos_path, int record_size) {
  if (fd_ >= 0) *this = DosFile();
  Reset();
  name_ = std::string(dos_path);
  record_size_ = std::max(1, record_size);
  if (dos_path.empty()) return dos::kPathNotFound;
  std::string host;
  if (int rc = fs.ToHost(dos_path, &host); rc != dos::kOk) return rc;
  int fd = -1;
  if (int rc = CreateHost(fs, host, name_, &fd); rc != dos::kOk) return rc;
  hooks_ = fs.hooks();
  fd_ = fd;
  readable_ = writable_ = true;
  return dos::kOk;
}

void DosFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    Flush();
  } catch (const IoError&) {
    close(fd);
    fd_ = -1;
    Reset();
    throw;
  }
  fd_ = -1;
  Reset();
  int closed = close(fd);
  if (const FileFault f = Fault(FileOperation::kClose); f.error != 0) {
    closed = -1;
    errno = f.error;
  }
  if (closed != 0 && errno != EINTR) throw IoError(ChangeError(errno), name_);
}

void DosFile::CheckOpen() const {
  if (fd_ < 0) throw IoError(dos::kFileNotOpen, name_);
}

void DosFile::Fail(int err) const { throw IoError(DosErrorFromErrno(err), name_); }

int64_t DosFile::ByteSize() {
  CheckOpen();
  Flush();
  struct stat st;
  if (fstat(fd_, &st) != 0) Fail(errno);
  // Past the read limit the file is as good as ended.
  return read_limit_ >= 0 ? std::min<int64_t>(st.st_size, read_limit_) : st.st_size;
}

int64_t DosFile::RecordCount() { return ByteSize() / record_size_; }

void DosFile::Seek(int64_t record) {
  CheckOpen();
  if (record < 0) throw IoError(dos::kDiskReadError, name_);
  int64_t target = record * record_size_;
  next_cr_ = next_lf_ = -1;  // they hold for positions after the old one only
  if (rlen_ > 0 && target >= rbuf_offset_ && target <= rbuf_offset_ + static_cast<int64_t>(rlen_)) {
    rpos_ = static_cast<size_t>(target - rbuf_offset_);
  } else {
    DropReadBuffer();
  }
  pos_ = target;
}

int64_t DosFile::Position() {
  CheckOpen();
  return pos_ / record_size_;
}

bool DosFile::AtEof() {
  CheckOpen();
  if (rpos_ < rlen_) return false;
  if (read_limit_ >= 0 && pos_ >= read_limit_) return true;
  return pos_ >= ByteSize();
}

void DosFile::LimitReads(int64_t size) {
  read_limit_ = std::max<int64_t>(0, size);
  // What was read ahead past the limit is no longer there.
  if (rlen_ > 0 && rbuf_offset_ + static_cast<int64_t>(rlen_) > read_limit_) {
    rlen_ = static_cast<size_t>(std::max<int64_t>(0, read_limit_ - rbuf_offset_));
    rpos_ = std::min(rpos_, rlen_);
  }
}

bool DosFile::IsRegularFile() {
  CheckOpen();
  struct stat st;
  return fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void DosFile::DropReadBuffer() {
  rpos_ = rlen_ = 0;
  rbuf_offset_ = pos_;
  next_cr_ = next_lf_ = -1;
}

// Refills the read buffer from the logical position; rlen_ is 0 afterwards at the end.
void DosFile::FillBuffer() {
  if (!readable_) throw IoError(dos::kAccessDenied, name_);
  Flush();
  if (rbuf_.size() < kReadChunk) rbuf_.resize(kReadChunk);
  size_t want = rbuf_.size();
  if (read_limit_ >= 0) {
    want =
        static_cast<size_t>(std::clamp<int64_t>(read_limit_ - pos_, 0, static_cast<int64_t>(want)));
  }
  ssize_t got = 0;
  while (want > 0 && (got = pread(fd_, rbuf_.data(), want, pos_)) < 0 && errno == EINTR) {
  }
  if (got < 0) Fail(errno);
  rbuf_offset_ = pos_;
  rpos_ = 0;
  rlen_ = static_cast<size_t>(got);
  next_cr_ = next_lf_ = -1;
}

size_t DosFile::ReadBytes(void* buffer, size_t n) {
  CheckOpen();
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    if (rpos_ >= rlen_ && n - done >= kReadChunk) {
      // A large read goes straight into the caller's buffer, not through ours.
      if (!readable_) throw IoError(dos::kAccessDenied, name_);
      Flush();
      size_t want = n - done;
      if (read_limit_ >= 0) {
        want = static_cast<size_t>(
            std::clamp<int64_t>(read_limit_ - pos_, 0, static_cast<int64_t>(want)));
      }
      ssize_t got = 0;
      while (want > 0 && (got = pread(fd_, out + done, want, pos_)) < 0 && errno == EINTR) {
      }
      if (got < 0) Fail(errno);
      DropReadBuffer();
      if (got == 0) break;
      pos_ += got;
      done += static_cast<size_t>(got);
      rbuf_offset_ = pos_;
      continue;
    }
    if (rpos_ >= rlen_) {
      FillBuffer();
      if (rlen_ == 0) break;
    }
    size_t take = std::min(n - done, rlen_ - rpos_);
    std::memcpy(out + done, rbuf_.data() + rpos_, take);
    rpos_ += take;
    pos_ += static_cast<int64_t>(take);
    done += take;
  }
  return done;
}

int DosFile::ReadByte() {
  if (rpos_ < rlen_) {
    ++pos_;
    return rbuf_[rpos_++];
  }
  CheckOpen();
  FillBuffer();
  if (rlen_ == 0) return -1;
  ++pos_;
  return rbuf_[rpos_++];
}

void DosFile::ReadRecord(void* buffer) {
  CheckOpen();
  int64_t start = pos_;
  size_t size = static_cast<size_t>(record_size_);
  if (ReadBytes(buffer, size) < size) {
    // A short record is not read at all: the position stays where it was.
    pos_ = start;
    DropReadBuffer();
    throw IoError(dos::kDiskReadError, name_);
  }
}

void DosFile::WriteRecord(const void* buffer) {
  WriteBytes(buffer, static_cast<size_t>(record_size_));
}

void DosFile::Truncate(int64_t records) {
  CheckOpen();
  if (!writable_) throw IoError(dos::kAccessDenied, name_);
  Flush();
  DropReadBuffer();
  if (ftruncate(fd_, std::max<int64_t>(0, records) * record_size_) != 0) {
    throw IoError(ChangeError(errno), name_);
  }
}

void DosFile::WriteBytes(const void* buffer, size_t n) {
  CheckOpen();
  if (!writable_) throw IoError(dos::kAccessDenied, name_);
  if (n == 0) return;
  DropReadBuffer();
  if (!wbuf_.empty() && wbuf_offset_ + static_cast<int64_t>(wbuf_.size()) != pos_) Flush();
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (n >= kWriteLimit) {
    // A large write goes to the disk as it is, after what waits before it.
    Flush();
    const int64_t start = pos_;
    pos_ += static_cast<int64_t>(n);
    PutOnDisk(in, n, start);
    return;
  }
  if (wbuf_.empty()) wbuf_offset_ = pos_;
  wbuf_.insert(wbuf_.end(), in, in + n);
  pos_ += static_cast<int64_t>(n);
  if (wbuf_.size() >= kWriteLimit) Flush();
}

void DosFile::Flush() {
  if (wbuf_.empty() || fd_ < 0) return;
  // Emptied even on failure, so a failed write is reported once; its room is kept for the
  // next writes.
  try {
    PutOnDisk(wbuf_.data(), wbuf_.size(), wbuf_offset_);
  } catch (const IoError&) {
    wbuf_.clear();
    throw;
  }
  wbuf_.clear();
}

void DosFile::PutOnDisk(const uint8_t* data, size_t n, int64_t start) {
  const int64_t end = start + static_cast<int64_t>(n);
  const FileFault fault = Fault(FileOperation::kWrite);
  size_t done = 0;
  while (done < n) {
    ssize_t put;
    if (fault.error != 0) {
      // As a disk that fills up: what fits goes on, then the write fails.
      if (fault.half && done == 0 && n > 1) {
        put = pwrite(fd_, data, n / 2, start);
        if (put > 0) done += static_cast<size_t>(put);
      }
      put = -1;
      errno = fault.error;
    } else {
      put = pwrite(fd_, data + done, n - done, start + static_cast<int64_t>(done));
    }
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int code = put == 0 ? dos::kDiskWriteError : ChangeError(errno);
      CutToWholeRecords(start, end);
      throw IoError(code, name_);
    }
    done += static_cast<size_t>(put);
  }
}

// After a failed write that reached the end of the file, the file may end inside a record
// (a full disk takes what fits): it is cut back to its whole records, so no reader ever
// finds half a record. A failed write inside the file leaves its size alone.
void DosFile::CutToWholeRecords(int64_t write_start, int64_t write_end) {
  struct stat st;
  if (fstat(fd_, &st) != 0) return;
  const int64_t size = st.st_size;
  if (size <= write_start || size > write_end) return;
  const int64_t whole = size / record_size_ * record_size_;
  if (whole != size && ftruncate(fd_, whole) != 0) {
    // Nothing more can be done; the failed write is what gets reported.
  }
}

bool DosFile::ReadLine(std::string* line, size_t max_len) {
  CheckOpen();
  line->clear();
  bool any = false;
  while (true) {
    if (rpos_ >= rlen_) {
      FillBuffer();
      if (rlen_ == 0) return any;
    }
    any = true;
    const size_t stop = std::min(NextInBuffer('\r', &next_cr_), NextInBuffer('\n', &next_lf_));
    const size_t len = stop - rpos_;
    if (line->size() < max_len) {
      line->append(reinterpret_cast<const char*>(rbuf_.data() + rpos_),
                   std::min(len, max_len - line->size()));
    }
    rpos_ = stop;
    pos_ += static_cast<int64_t>(len);
    if (stop == rlen_) continue;
    uint8_t terminator = rbuf_[stop];
    ++rpos_;
    ++pos_;
    if (terminator == '\r') {
      if (rpos_ >= rlen_) FillBuffer();
      if (rpos_ < rlen_ && rbuf_[rpos_] == '\n') {
        ++rpos_;
        ++pos_;
      }
    }
    return true;
  }
}

size_t DosFile::NextInBuffer(uint8_t c, int64_t* cached) {
  if (*cached < static_cast<int64_t>(rpos_)) {
    const void* at = std::memchr(rbuf_.data() + rpos_, c, rlen_ - rpos_);
    *cached = at == nullptr ? static_cast<int64_t>(rlen_)
                            : static_cast<const uint8_t*>(at) - rbuf_.data();
  }
  // LimitReads may have cut the buffer since.
  return std::min(static_cast<size_t>(*cached), rlen_);
}

void DosFile::WriteText(std::string_view text) { WriteBytes(text.data(), text.size()); }

void DosFile::WriteLine(std::string_view text) {
  WriteBytes(text.data(), text.size());
  WriteBytes("\r\n", 2);
}

void RemoveAbandonedCreations(const DosFileSystem& fs, std::string_view dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) != dos::kOk) return;
  const std::string folder = HostFolder(host);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string own = std::to_string(getpid());
  while (const dirent* d = readdir(dir)) {
    // ".fv<pid>.<serial>", as Create names a file before it takes its name.
    const std::string name = d->d_name;
    if (name.rfind(".fv", 0) != 0) continue;
    const size_t dot = name.find('.', 3);
    if (dot == std::string::npos || dot == 3 || dot + 1 == name.size()) continue;
    const std::string pid = name.substr(3, dot - 3);
    if (pid.find_first_not_of("0123456789") != std::string::npos ||
        name.find_first_not_of("0123456789", dot + 1) != std::string::npos || pid == own ||
        pid.size() > 9) {
      continue;
    }
    // Only a maker that is gone left it; a living one may be about to rename it.
    if (kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
      unlink(path.c_str());
    }
  }
  closedir(dir);
}

int EraseFile(const DosFileSystem& fs, std::string_view dos_path) {
  std::string host;
  if (int rc = fs.ToHost(dos_path, &host); rc != dos::kOk) return rc;
  if (const FileFault f = fs.Fault(FileOperation::kUnlink, std::string(dos_path)); f.error != 0) {
    return ChangeError(f.error);
  }
  if (unlink(host.c_str()) != 0) return ChangeError(errno);
  return dos::kOk;
}

int RenameFile(const DosFileSystem& fs, std::string_view from, std::string_view to) {
  std::string from_host, to_host;
  if (int rc = fs.ToHost(from, &from_host); rc != dos::kOk) return rc;
  struct stat st;
  if (lstat(from_host.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  if (int rc = fs.ToHost(to, &to_host); rc != dos::kOk) return rc;
  if (to_host == from_host) return dos::kOk;  // the same file under the same name
  if (lstat(to_host.c_str(), &st) == 0) return dos::kAccessDenied;
  if (const FileFault f = fs.Fault(FileOperation::kRename, std::string(from)); f.error != 0) {
    return ChangeError(f.error);
  }
  if (renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, to_host.c_str(), RENAME_NOREPLACE) == 0) {
    return dos::kOk;
  }
  if (errno != EINVAL && errno != ENOSYS) return ChangeError(errno);
  // The file system cannot refuse by itself; the check above has to do.
  if (rename(from_host.c_str(), to_host.c_str()) != 0) return ChangeError(errno);
  return dos::kOk;
}

int ReplaceFile(const DosFileSystem& fs, std::string_view from, std::string_view to) {
  std::string from_host, to_host;
  if (int rc = fs.ToHost(from, &from_host); rc != dos::kOk) return rc;
  if (int rc = fs.ToHost(to, &to_host); rc != dos::kOk) return rc;
  if (const FileFault f = fs.Fault(FileOperation::kRename, std::string(from)); f.error != 0) {
    return ChangeError(f.error);
  }
  if (rename(from_host.c_str(), to_host.c_str()) != 0) return ChangeError(errno);
  return dos::kOk;
}

int SyncFile(const DosFileSystem& fs, std::string_view dos_path) {
  std::string host;
  if (const int rc = fs.ToHost(dos_path, &host); rc != 0) return rc;
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  // A device or a file system without sync (EINVAL, EROFS) has nothing more to write.
  const bool failed = fsync(fd) != 0 && errno != EINVAL && errno != EROFS;
  close(fd);
  return failed ? dos::kDiskWriteError : 0;
}

int ReadWholeFile(const DosFileSystem& fs, std::string_view dos_path, std::string* bytes) {
  DosFile in;
  if (const int rc = in.Open(fs, dos_path, OpenMode::kRead, 1); rc != 0) return rc;
  bytes->assign(static_cast<size_t>(std::max<int64_t>(in.ByteSize(), 0)), '\0');
  size_t got = 0;
  while (got < bytes->size()) {
    const size_t n = in.ReadBytes(bytes->data() + got, bytes->size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes->resize(got);
  return 0;
}

bool FileExists(const DosFileSystem& fs, std::string_view dos_path) {
  std::string host;
  if (dos_path.empty() || fs.ToHost(dos_path, &host) != dos::kOk) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const DosFileSystem& fs, std::string_view dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) != dos::kOk) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace fv::platform

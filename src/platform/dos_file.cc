#include "platform/dos_file.h"

#include <fcntl.h>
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

// Opens a host file without ever blocking on a pipe or device, and refuses what DOS could
// not open as a file (directories, pipes, sockets).
int OpenHost(const std::string& host, int flags, int* fd_out) {
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    return dos::kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *fd_out = fd;
  return dos::kOk;
}

}  // namespace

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
  fd_ = other.fd_;
  readable_ = other.readable_;
  writable_ = other.writable_;
  name_ = std::move(other.name_);
  record_size_ = other.record_size_;
  rbuf_ = std::move(other.rbuf_);
  rpos_ = other.rpos_;
  rlen_ = other.rlen_;
  rbuf_offset_ = other.rbuf_offset_;
  wbuf_ = std::move(other.wbuf_);
  wbuf_offset_ = other.wbuf_offset_;
  pos_ = other.pos_;
  other.fd_ = -1;
  other.Reset();
  return *this;
}

void DosFile::Reset() {
  readable_ = writable_ = false;
  rbuf_.clear();
  rpos_ = rlen_ = 0;
  rbuf_offset_ = 0;
  wbuf_.clear();
  wbuf_offset_ = 0;
  pos_ = 0;
}

int DosFile::Open(const DosFileSystem& fs, std::string_view dos_path, OpenMode mode,
                  int record_size) {
  if (fd_ >= 0) *this = DosFile();
  Reset();
  name_ = std::string(dos_path);
  record_size_ = std::max(1, record_size);
  if (dos_path.empty()) return dos::kFileNotFound;
  std::string host;
  if (int rc = fs.ToHost(dos_path, &host); rc != dos::kOk) return rc;
  int flags = mode == OpenMode::kRead ? O_RDONLY : mode == OpenMode::kWrite ? O_WRONLY : O_RDWR;
  int fd = -1;
  if (int rc = OpenHost(host, flags, &fd); rc != dos::kOk) return rc;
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
  if (int rc = OpenHost(host, O_RDWR | O_CREAT | O_TRUNC, &fd); rc != dos::kOk) return rc;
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
  if (close(fd) != 0 && errno != EINTR) {
    int code = DosErrorFromErrno(errno);
    throw IoError(code == dos::kDiskReadError ? dos::kDiskWriteError : code, name_);
  }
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
  return st.st_size;
}

int64_t DosFile::RecordCount() { return ByteSize() / record_size_; }

void DosFile::Seek(int64_t record) {
  CheckOpen();
  if (record < 0) throw IoError(dos::kDiskReadError, name_);
  int64_t target = record * record_size_;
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
  return pos_ >= ByteSize();
}

void DosFile::DropReadBuffer() {
  rpos_ = rlen_ = 0;
  rbuf_offset_ = pos_;
}

// Refills the read buffer from the logical position; rlen_ is 0 afterwards at the end.
void DosFile::FillBuffer() {
  if (!readable_) throw IoError(dos::kAccessDenied, name_);
  Flush();
  if (rbuf_.size() < kReadChunk) rbuf_.resize(kReadChunk);
  ssize_t got;
  do {
    got = pread(fd_, rbuf_.data(), rbuf_.size(), pos_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) Fail(errno);
  rbuf_offset_ = pos_;
  rpos_ = 0;
  rlen_ = static_cast<size_t>(got);
}

size_t DosFile::ReadBytes(void* buffer, size_t n) {
  CheckOpen();
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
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

void DosFile::WriteBytes(const void* buffer, size_t n) {
  CheckOpen();
  if (!writable_) throw IoError(dos::kAccessDenied, name_);
  if (n == 0) return;
  DropReadBuffer();
  if (!wbuf_.empty() && wbuf_offset_ + static_cast<int64_t>(wbuf_.size()) != pos_) Flush();
  if (wbuf_.empty()) wbuf_offset_ = pos_;
  const auto* in = static_cast<const uint8_t*>(buffer);
  wbuf_.insert(wbuf_.end(), in, in + n);
  pos_ += static_cast<int64_t>(n);
  if (wbuf_.size() >= kWriteLimit) Flush();
}

void DosFile::Flush() {
  if (wbuf_.empty() || fd_ < 0) return;
  std::vector<uint8_t> pending;
  pending.swap(wbuf_);  // dropped even on failure, so a failed write is reported once
  size_t done = 0;
  while (done < pending.size()) {
    ssize_t put = pwrite(fd_, pending.data() + done, pending.size() - done,
                         wbuf_offset_ + static_cast<int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      int code = put == 0 ? dos::kDiskWriteError : DosErrorFromErrno(errno);
      throw IoError(code == dos::kDiskReadError ? dos::kDiskWriteError : code, name_);
    }
    done += static_cast<size_t>(put);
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
    const uint8_t* start = rbuf_.data() + rpos_;
    const uint8_t* end = rbuf_.data() + rlen_;
    const uint8_t* stop =
        std::find_if(start, end, [](uint8_t c) { return c == '\r' || c == '\n'; });
    size_t len = static_cast<size_t>(stop - start);
    if (line->size() < max_len) {
      line->append(reinterpret_cast<const char*>(start), std::min(len, max_len - line->size()));
    }
    rpos_ += len;
    pos_ += static_cast<int64_t>(len);
    if (stop == end) continue;
    uint8_t terminator = *stop;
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

void DosFile::WriteText(std::string_view text) { WriteBytes(text.data(), text.size()); }

void DosFile::WriteLine(std::string_view text) {
  WriteBytes(text.data(), text.size());
  WriteBytes("\r\n", 2);
}

int EraseFile(const DosFileSystem& fs, std::string_view dos_path) {
  std::string host;
  if (int rc = fs.ToHost(dos_path, &host); rc != dos::kOk) return rc;
  if (unlink(host.c_str()) != 0) return DosErrorFromErrno(errno);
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
  if (renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, to_host.c_str(), RENAME_NOREPLACE) == 0) {
    return dos::kOk;
  }
  if (errno != EINVAL && errno != ENOSYS) return DosErrorFromErrno(errno);
  // The file system cannot refuse by itself; the check above has to do.
  if (rename(from_host.c_str(), to_host.c_str()) != 0) return DosErrorFromErrno(errno);
  return dos::kOk;
}

int ReplaceFile(const DosFileSystem& fs, std::string_view from, std::string_view to) {
  std::string from_host, to_host;
  if (int rc = fs.ToHost(from, &from_host); rc != dos::kOk) return rc;
  if (int rc = fs.ToHost(to, &to_host); rc != dos::kOk) return rc;
  if (rename(from_host.c_str(), to_host.c_str()) != 0) return DosErrorFromErrno(errno);
  return dos::kOk;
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

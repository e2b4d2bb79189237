// DOS error codes and the I/O error that ends a program.
#pragma once

#include <stdexcept>
#include <string>

namespace fv::platform {

namespace dos {
constexpr int kOk = 0, kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4,
              kAccessDenied = 5, kInvalidHandle = 6, kOutOfMemory = 8, kInvalidDrive = 15,
              kDiskReadError = 100, kDiskWriteError = 101, kFileNotOpen = 103,
              kWriteProtected = 150, kDriveNotReady = 152;
}  // namespace dos

// errno to DOS error code.
int DosErrorFromErrno(int err);
// A short English text for a DOS error code ("file not found").
std::string DosErrorText(int code);

// An unexpected input/output failure: the program ends with a run-time error report that
// names the code and the file, and the code becomes the exit status.
class IoError : public std::runtime_error {
 public:
  IoError(int code, std::string file);
  int code() const { return code_; }
  const std::string& file() const { return file_; }

 private:
  int code_;
  std::string file_;
};

}  // namespace fv::platform

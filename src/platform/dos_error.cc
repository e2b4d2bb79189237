/*
 * Maps host errno values to DOS error codes, and DOS codes to short texts. The file functions pass
 * a failed call's errno through the first mapping; IoError uses the second to build its message. A
 * code without a text still prints, as its bare number.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace fv::platform {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return dos::kOk;
    // The host reports ENOENT for a missing folder too, so this code alone does not prove the
    // folder exists.
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOMEM:
    case EAGAIN:
      return dos::kOutOfMemory;
    case EXDEV:
      return 17;  // not the same device
    // An errno does not tell reading from writing; ChangeError in dos_file.cc turns this code into
    // kDiskWriteError for operations that change the disk.
    case EIO:
      return dos::kDiskReadError;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return dos::kDiskWriteError;
    case EROFS:
      return dos::kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return dos::kDriveNotReady;
    default:
      // DOS has no finer code for the rest; "access denied" is what it reports for a refusal.
      return dos::kAccessDenied;
  }
}

std::string DosErrorText(int code) {
  switch (code) {
    case dos::kOk:
      return "no error";
    case dos::kFileNotFound:
      return "file not found";
    case dos::kPathNotFound:
      return "path not found";
    case dos::kTooManyOpenFiles:
      return "too many open files";
    case dos::kAccessDenied:
      return "access denied";
    case dos::kInvalidHandle:
      return "invalid file handle";
    case dos::kOutOfMemory:
      return "not enough memory";
    case dos::kInvalidDrive:
      return "invalid drive";
    case 17:
      return "not the same device";
    case dos::kDiskReadError:
      return "disk read error";
    case dos::kDiskWriteError:
      return "disk write error";
    case dos::kFileNotOpen:
      return "file not open";
    case dos::kWriteProtected:
      return "disk is write-protected";
    case dos::kDriveNotReady:
      return "drive not ready";
    default:
      return "error " + std::to_string(code);
  }
}

// Code 2 with file A.TXT gives "DOS error 2 (file not found) on A.TXT". The base is initialised
// first, so the message copies the name before file_ takes it.
IoError::IoError(int code, std::string file)
    : std::runtime_error("DOS error " + std::to_string(code) + " (" + DosErrorText(code) + ")" +
                         (file.empty() ? std::string() : " on " + file)),
      code_(code),
      file_(std::move(file)) {}

}  // namespace fv::platform

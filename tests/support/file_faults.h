// Host file operations that fail as a full or failing disk would, for fault tests: the N-th
// open, write, close, rename or unlink, or every write to one file.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace fv::testing {

std::string_view OperationName(platform::FileOperation op);  // "write", "rename", ...

// One kind of fault a sweep makes strike at every N in turn.
struct FaultKind {
  platform::FileOperation op;
  int error;
  bool half;          // a write puts half of its bytes on the disk first
  const char* fault;  // how the table names it
};
// The start of a sweep table's row: the operation, N and the fault in their columns.
std::string FaultRowHead(const FaultKind& kind, int n);

// Installs the fault hook of a file system while it lives; one at a time.
class FileFaults {
 public:
  explicit FileFaults(platform::DosFileSystem& fs);
  ~FileFaults();
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  // The n-th operation `op` from now (1-based) fails with `error`; with `half` a write first
  // puts half of its bytes on the disk.
  void FailNth(platform::FileOperation op, int n, int error, bool half = false);
  // Every write to a file whose DOS name ends with `suffix` (any case) fails with `error`.
  void FailWritesTo(std::string_view suffix, int error = 28 /* ENOSPC */);

  // How many operations `op` have been seen since the last FailNth; whether the fault struck
  // and on which file.
  int seen(platform::FileOperation op) const;
  bool fired() const { return !fired_on_.empty(); }
  const std::string& fired_on() const { return fired_on_; }

 private:
  platform::FileFault Decide(platform::FileOperation op, const std::string& name);

  platform::DosFileSystem& fs_;
  std::map<platform::FileOperation, int> seen_;
  platform::FileOperation op_ = platform::FileOperation::kWrite;
  int nth_ = 0;
  int error_ = 0;
  bool half_ = false;
  std::string suffix_;
  std::string fired_on_;
};

}  // namespace fv::testing

/*
 * Makes chosen file operations fail by a hook in the DOS file system, which asks Decide about an
 * operation and gets back an error or an empty FileFault for none. FailNth and FailWritesTo
 * replace each other's plan and reset the counts.
 */
#include "support/file_faults.h"

#include <cstdio>

#include "platform/ascii.h"

namespace fv::testing {

using platform::FileFault;
using platform::FileOperation;

std::string_view OperationName(FileOperation op) {
  switch (op) {
    case FileOperation::kOpen:
      return "open";
    case FileOperation::kWrite:
      return "write";
    case FileOperation::kClose:
      return "close";
    case FileOperation::kRename:
      return "rename";
    case FileOperation::kUnlink:
      return "unlink";
  }
  return "?";
}

std::string FaultRowHead(const FaultKind& kind, int n) {
  char head[64];
  std::snprintf(head, sizeof head, "%-10s %-4d %-24s ", std::string(OperationName(kind.op)).c_str(),
                n, kind.fault);
  return head;
}

FileFaults::FileFaults(platform::DosFileSystem& fs) : fs_(fs) {
  // The hook holds `this`, so the destructor must clear it before the object goes.
  fs_.SetFaultHook([this](FileOperation op, const std::string& name) { return Decide(op, name); });
}

FileFaults::~FileFaults() { fs_.SetFaultHook(nullptr); }

void FileFaults::FailNth(FileOperation op, int n, int error, bool half) {
  seen_.clear();
  fired_on_.clear();
  // Decide looks at the suffix first, so one left over would keep the N-th fault from striking.
  suffix_.clear();
  op_ = op;
  nth_ = n;
  error_ = error;
  half_ = half;
}

void FileFaults::FailWritesTo(std::string_view suffix, int error) {
  seen_.clear();
  fired_on_.clear();
  nth_ = 0;
  suffix_ = std::string(suffix);
  error_ = error;
  half_ = false;
}

int FileFaults::seen(FileOperation op) const {
  const auto it = seen_.find(op);
  return it == seen_.end() ? 0 : it->second;
}

FileFault FileFaults::Decide(FileOperation op, const std::string& name) {
  // Counted before the decision, so seen() includes operations that went through. After
  // FailNth(op, 3) only the third fails; the fourth has count 4.
  const int count = ++seen_[op];
  if (!suffix_.empty()) {
    // The size test keeps the subtraction from wrapping on names shorter than the suffix.
    if (op == FileOperation::kWrite && name.size() >= suffix_.size() &&
        platform::EqualIgnoreCase(std::string_view(name).substr(name.size() - suffix_.size()),
                                  suffix_)) {
      fired_on_ = name;
      return {error_, false};
    }
    return {};
  }
  if (op != op_ || count != nth_) return {};
  fired_on_ = name;
  return {error_, half_};
}

}  // namespace fv::testing

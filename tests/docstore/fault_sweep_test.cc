// The index merge under failing disks: the N-th open, write, close, rename or unlink fails,
// over every N of a merge and of the first index of a document. Afterwards the index is the
// old one or the merged one, whole, the code of the failure is returned, and no "doc.idx"
// is left.
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "docstore/index_file.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using platform::FileOperation;
using testing::FileFaults;
using testing::TestPlatform;

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST(FaultSweep, EveryFailingFileOperationOfAnIndexMerge) {
  // Enough lines that the merged file is written in several pieces.
  std::vector<std::string> old_lines, entries;
  for (int i = 0; i < 8000; ++i) old_lines.push_back("OLD" + std::to_string(100000 + i) + ":2");
  for (int i = 0; i < 100; ++i) entries.push_back("NEW" + std::to_string(100 + i) + ":7");
  std::vector<std::string> merged = entries;
  merged.insert(merged.end(), old_lines.begin(), old_lines.end());
  const std::string old_index = Lines(old_lines), merged_index = Lines(merged),
                    first_index = Lines(entries);

  const testing::FaultKind kinds[] = {
      {FileOperation::kWrite, ENOSPC, true, "half written, disk full"},
      {FileOperation::kWrite, EIO, false, "input/output error"},
      {FileOperation::kOpen, ENOSPC, false, "disk full"},
      {FileOperation::kClose, EIO, false, "input/output error"},
      {FileOperation::kRename, EIO, false, "input/output error"},
      {FileOperation::kUnlink, EIO, false, "input/output error"},
  };
  std::ostringstream table;
  table << "index      operation  N    fault                    outcome -> state\n";
  int rows = 0;
  for (const bool first : {false, true}) {
    for (const auto& k : kinds) {
      for (int n = 1;; ++n) {
        TestPlatform tp;
        if (!first) tp.WriteFile("G.NDX", old_index);
        int rc;
        bool fired;
        {
          FileFaults faults{tp.platform().fs};
          faults.FailNth(k.op, n, k.error, k.half);
          rc = WriteIndexFile(tp.platform().fs, "G.NDX", entries);
          fired = faults.fired();
        }
        if (!fired) {
          EXPECT_EQ(rc, 0);
          break;
        }
        ++rows;
        std::string state;
        const bool exists = tp.Exists("G.NDX");
        const std::string now = exists ? tp.ReadFile("G.NDX") : "";
        if (rc == 0) {
          state = now == (first ? first_index : merged_index) ? "merged index" : "damaged index";
        } else if (first) {
          state = exists ? "half an index" : "no index yet";
        } else {
          state = now == old_index ? "old index kept" : "damaged index";
        }
        if (tp.Exists("doc.idx")) state += ", doc.idx left";
        const std::string head =
            std::string(first ? "first      " : "merge      ") + testing::FaultRowHead(k, n);
        table << head << "code " << rc << " -> " << state << "\n";
        const bool sound =
            state == "merged index" || state == "old index kept" || state == "no index yet";
        EXPECT_TRUE(sound) << head << "code " << rc << ": " << state;
        // A failure is a write error unless the disk failed to give back what was read.
        if (rc != 0) {
          EXPECT_TRUE(rc == 101 || rc == 100) << head << rc;
        }
        ASSERT_LT(n, 1000);
      }
    }
  }
  std::cout << table.str();
  EXPECT_GT(rows, 10);
}

}  // namespace
}  // namespace fv::docstore

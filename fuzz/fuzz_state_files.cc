// The reader's state files and the colour file on any bytes: a history restored, saved and
// restored again comes back the same, and the colours read are written and read back.
// Sections: history file, links file, colour file (empty: missing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/config.h"
#include "docstore/state_files.h"
#include "fuzz/fuzz_support.h"

namespace {

using fv::fuzz::Check;

constexpr int kMaxEntries = 100;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

// The restored history, not the raw input, is the reference for the second round, because
// restoring may first bring arbitrary bytes into the form that SaveHistory writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const auto sections =
      fv::fuzz::Sections(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  fv::testing::TestPlatform tp;
  auto& fs = tp.platform().fs;
  fv::fuzz::WriteIfGiven(tp, "history.1", fv::fuzz::SectionAt(sections, 0));
  fv::fuzz::WriteIfGiven(tp, "links.1", fv::fuzz::SectionAt(sections, 1));
  fv::fuzz::WriteIfGiven(tp, "FV.CFG", fv::fuzz::SectionAt(sections, 2));

  std::vector<std::string> text, links;
  // Has to be read before RestoreHistory, which is expected to remove both state files when there
  // was a history.
  const bool had_history = tp.Exists("history.1");
  const int count = fv::docstore::RestoreHistory(fs, 1, text, links, kMaxEntries);
  // At least one entry is required even when no history file was given.
  Check(count >= 1 && count <= kMaxEntries, "restored count");
  if (had_history) {
    Check(!tp.Exists("history.1") && !tp.Exists("links.1"), "a restored state file stayed");
  }
  for (const auto& t : text) Check(t.size() <= 80, "a history entry over 80");

  fv::docstore::SaveHistory(fs, 1, text, links, count);
  std::vector<std::string> text2, links2;
  Check(fv::docstore::RestoreHistory(fs, 1, text2, links2, kMaxEntries) == count,
        "a saved history restores to another count");
  // Entry 0 is left out of the comparison: a count of 3 compares entries 1 and 2, and a count of 1
  // compares none.
  for (int k = 1; k < count; ++k) {
    const auto i = static_cast<size_t>(k);
    Check(text2[i] == text[i] && links2[i] == links[i], "a saved history entry changed");
  }

  // A missing or malformed colour file must still give colours that can be written. The comparison
  // is between two reads, so the fuzzed file itself need not be reproduced.
  const fv::docstore::Colors colors = fv::docstore::ReadConfig(fs);
  Check(fv::docstore::WriteConfig(fs, colors) == 0, "the colour file cannot be written");
  const fv::docstore::Colors again = fv::docstore::ReadConfig(fs);
  Check(again.text == colors.text && again.background == colors.background, "colours");
  fv::fuzz::ForgetRunReports();
  return 0;
}

// The index file on any bytes: the index search from the start with a fuzzed text, the
// frame numbers of its lines, and the merge of fuzzed new terms into it. The merge keeps
// every old line and every new term, sorted when the old file was. Sections: index file
// (empty: none), new terms (one a line), search text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/index_file.h"
#include "docstore/index_search.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_file.h"

namespace {

using fv::fuzz::Check;

std::vector<std::string> ReadLines(fv::testing::TestPlatform& tp, std::string_view path) {
  std::vector<std::string> lines;
  fv::platform::DosFile file;
  if (file.Open(tp.platform().fs, path, fv::platform::OpenMode::kRead, 1) != 0) return lines;
  std::string line;
  while (file.ReadLine(&line, fv::docstore::kIndexLineMax)) lines.push_back(line);
  return lines;
}

// New terms as the editor makes them: no line ends, at most a line's length.
std::vector<std::string> Terms(std::string_view text) {
  std::vector<std::string> terms;
  while (!text.empty() && terms.size() < 64) {
    const size_t end = text.find_first_of("\r\n");
    terms.emplace_back(text.substr(0, std::min(end, fv::docstore::kIndexLineMax)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return terms;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const auto sections =
      fv::fuzz::Sections(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  const std::string_view search = fv::fuzz::SectionAt(sections, 2).substr(0, 80);

  fv::testing::TestPlatform tp;
  fv::fuzz::WriteIfGiven(tp, "I.NDX", fv::fuzz::SectionAt(sections, 0));
  const std::vector<std::string> old_lines = ReadLines(tp, "I.NDX");

  if (!old_lines.empty()) {
    fv::platform::DosFile file;
    Check(file.Open(tp.platform().fs, "I.NDX", fv::platform::OpenMode::kRead, 1) == 0, "open");
    std::string line;
    size_t found = 0;
    while (fv::docstore::FindIndexLine(file, search, &line)) {
      Check(fv::docstore::IndexLineMatches(line, search), "a found line does not match");
      Check(++found <= old_lines.size(), "more finds than lines");
      bool has_colon = false;
      const int32_t frame = fv::docstore::IndexLineFrame(line, &has_colon);
      if (!has_colon) Check(frame == 0, "a frame number without a colon");
    }
  }

  const std::vector<std::string> terms = Terms(fv::fuzz::SectionAt(sections, 1));
  const int rc = fv::docstore::WriteIndexFile(tp.platform().fs, "I.NDX", terms);
  Check(!tp.Exists("doc.idx"), "the merge file was left");
  if (rc != 0) {
    Check(ReadLines(tp, "I.NDX") == old_lines, "a failed merge changed the index");
    return 0;
  }
  std::vector<std::string> merged = ReadLines(tp, "I.NDX");
  const bool was_sorted = std::is_sorted(old_lines.begin(), old_lines.end());
  if (was_sorted) Check(std::is_sorted(merged.begin(), merged.end()), "the merge is not sorted");
  std::vector<std::string> want = old_lines;
  want.insert(want.end(), terms.begin(), terms.end());
  std::sort(want.begin(), want.end());
  std::sort(merged.begin(), merged.end());
  Check(merged == want, "the merge lost or invented lines");
  fv::fuzz::ForgetRunReports();
  return 0;
}

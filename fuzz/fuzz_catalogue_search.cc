// The search of every document on any bytes: two documents' frame files (the second may be
// missing) searched for a fuzzed text, stopped and resumed now and then. Every find must be
// one the plain rule gives (each line of the line count upper-cased and searched), in order
// and none missed, and read again from its place to the same line. Sections: first frame
// file, search text, second frame file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/catalogue_search.h"
#include "docstore/frame_file.h"
#include "docstore/records.h"
#include "fuzz/fuzz_support.h"
#include "strings/strings.h"
#include "support/docstore_fixtures.h"

namespace {

using fv::docstore::CatalogueSearch;
using fv::fuzz::Check;
using Place = std::tuple<int, int32_t, int, int>;

// The finds of one frame file by the plain rule; false when it is no frame file.
bool Expected(fv::testing::TestPlatform& tp, const char* name, int record, const std::string& upper,
              std::vector<Place>* out) {
  fv::docstore::FrameFile frames;
  if (frames.Open(tp.platform().fs, name, false) != 0) return false;
  if (!fv::docstore::LooksLikeFrameFile(frames)) return false;
  for (int32_t f = 1; f <= frames.LastFrame(); ++f) {
    const fv::docstore::FrameRecord r = frames.Read(f);
    for (int row = 1; row <= fv::docstore::LineCount(r); ++row) {
      const size_t at = fv::strings::UpperCase(r.lines[static_cast<size_t>(row - 1)]).find(upper);
      if (at != std::string::npos) out->emplace_back(record, f, row, static_cast<int>(at) + 1);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const auto sections =
      fv::fuzz::Sections(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  const std::string upper = fv::strings::UpperCase(fv::fuzz::SectionAt(sections, 1).substr(0, 81));
  if (upper.empty()) return 0;

  fv::testing::TestPlatform tp;
  tp.WriteFile("D.DOC", fv::fuzz::SectionAt(sections, 0));
  fv::fuzz::WriteIfGiven(tp, "E.DOC", fv::fuzz::SectionAt(sections, 2));
  fv::testing::WriteCatalogue(
      tp, {fv::testing::MakeEntry("D", "", "D"), fv::testing::MakeEntry("E", "", "E")});

  std::vector<Place> expected;
  std::vector<int> faulty;
  if (!Expected(tp, "D.DOC", 1, upper, &expected)) faulty.push_back(1);
  if (!Expected(tp, "E.DOC", 2, upper, &expected)) faulty.push_back(2);
  if (upper.size() > 80) {
    expected.clear();
    faulty.clear();
  }

  fv::docstore::Catalogue catalogue;
  Check(catalogue.OpenReadOnly(tp.platform().fs) == 0, "the catalogue does not open");
  CatalogueSearch search(tp.platform().fs, catalogue, upper);
  fv::docstore::CatalogueHitReader reader(tp.platform().fs, catalogue);
  std::vector<Place> found;
  std::vector<int> faults;
  int asked = 0;
  for (int steps = 0; steps < 100000; ++steps) {
    const CatalogueSearch::Step step = search.Next([&] { return ++asked % 3 == 0; });
    if (step == CatalogueSearch::Step::kEnd) break;
    if (step == CatalogueSearch::Step::kStopped) continue;
    if (step == CatalogueSearch::Step::kFault) {
      faults.push_back(search.record());
      continue;
    }
    const fv::docstore::CatalogueHit& h = search.hit();
    found.emplace_back(h.record, h.frame, h.row, h.col);
    std::string description, line;
    Check(reader.Read(h, &description, &line), "a find cannot be read again");
    Check(line == search.line(), "a find reads again as another line");
  }
  Check(found == expected, "the finds differ from the plain rule");
  Check(faults == faulty, "the documents told as faults differ");
  fv::fuzz::ForgetRunReports();
  return 0;
}

// The converter on a fuzzed source text, answered as a user would: a finished conversion
// leaves a frame file the reader accepts, its frames in a closed ring with lines of at most
// 80 characters and no control characters or link markers, a location record per frame and
// the document in the catalogue. The same text is converted again with the options that keep
// it (--wrap --tabs 8 --translit), whose frames hold to the same rules, their lines to 78.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "fuzz/fuzz_support.h"
#include "platform/orderly_end.h"

namespace {

using fv::docstore::FrameRecord;
using fv::docstore::kFrameRecordSize;
using fv::fuzz::Check;

void CheckDocument(fv::testing::TestPlatform& tp, size_t widest) {
  const std::string doc = tp.ReadFile("DOCS/GUIDE.DOC");
  Check(doc.size() % kFrameRecordSize == 0 && doc.size() >= 2u * kFrameRecordSize,
        "the frame file is not a header and whole frames");
  const auto last = static_cast<int32_t>(doc.size() / kFrameRecordSize) - 1;
  {
    fv::docstore::FrameFile frames;
    Check(frames.Open(tp.platform().fs, "DOCS\\GUIDE.DOC", false) == 0, "open the frame file");
    Check(fv::docstore::LooksLikeFrameFile(frames), "the reader would refuse the document");
  }
  for (int32_t n = 1; n <= last; ++n) {
    const FrameRecord f = fv::docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(doc.data()) +
                                                    static_cast<size_t>(n) * kFrameRecordSize);
    Check(f.next_frame == (n == last ? 1 : n + 1), "the ring's next frame");
    Check(f.prev_frame == (n == 1 ? last : n - 1), "the ring's previous frame");
    Check(f.line_count >= 1 && f.line_count <= fv::docstore::kFrameLines, "line count");
    for (const std::string& line : f.lines) {
      Check(line.size() <= widest, "a line wider than the cut allows");
      for (const char c : line) {
        const auto b = static_cast<uint8_t>(c);
        Check(b >= 32 && !fv::docstore::IsLinkChar(b), "a control character or marker");
      }
    }
  }
  Check(tp.ReadFile("DOCS/GUIDE.LOC") == std::string(4 * static_cast<size_t>(last + 1), '\0'),
        "a zero location record per frame");
  Check(tp.ReadFile("DOCS/GUIDE.LNK") == "0\r\n", "the empty link file");
  const std::string catalogue = tp.ReadFile("docfiles.fv");
  Check(catalogue.size() == 2u * fv::docstore::kCatalogueRecordSize, "one catalogue entry");
  const auto entry = fv::docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(catalogue.data()) +
                                               fv::docstore::kCatalogueRecordSize);
  Check(entry.frame_file == "GUIDE.DOC" && entry.base_name == "GUIDE", "the entry's names");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

namespace {

void ConvertOnce(std::string_view text, const fv::platform::Args& options, size_t widest) {
  fv::testing::TestPlatform tp;
  std::filesystem::create_directories(tp.Path("DOCS"));
  tp.WriteFile("TEXT/GUIDE.TXT", text);
  tp.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter Enter");
  int rc = -1;
  try {
    rc = fv::convert::RunConvert(tp.platform(), options);
  } catch (const fv::testing::ScriptExhausted&) {
    // A question the answers do not cover: nothing to check of a run that did not end.
  }
  fv::fuzz::ForgetRunReports();
  if (rc == 0) CheckDocument(tp, widest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ConvertOnce(text, {}, fv::docstore::kLineWidth);
  ConvertOnce(text, {"--wrap", "--tabs", "8", "--translit"}, 78);
  return 0;
}

// The frame file on any bytes: the frame-file check, every frame read one by one and in
// bulk, the text search from a fuzzed frame for a fuzzed text, and the removal of marked
// frames. Sections: frame file, search text (its first byte the frame to search after),
// location file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/frame_deletion.h"
#include "docstore/frame_file.h"
#include "docstore/frame_search.h"
#include "docstore/records.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "strings/strings.h"

namespace {

using fv::docstore::FrameFile;
using fv::docstore::FrameRecord;
using fv::docstore::kFrameRecordSize;
using fv::fuzz::Check;

// The first byte of the term picks the start frame and the rest is the text, so a section of one
// byte searches for nothing.
void CheckSearch(FrameFile& frames, std::string_view term) {
  if (term.empty()) return;
  // The start is 0 to 7 whatever the file holds: 'A' (65) gives 1. It may lie past the last frame,
  // and then no hit can pass the range check below.
  const int32_t after = static_cast<uint8_t>(term[0]) % 8;
  const std::string upper = fv::strings::UpperCase(term.substr(1, 80));
  if (upper.empty()) return;
  int lines = 0;
  // The callback counts its calls and returns true from the 2001st on. Any outcome but kFound ends
  // the check.
  const auto result =
      fv::docstore::SearchFrameText(frames, after, upper, [&] { return ++lines > 2000; });
  if (result.outcome != fv::docstore::FrameSearchResult::Outcome::kFound) return;
  Check(result.frame > after && result.frame <= frames.LastFrame(), "found outside the frames");
  const FrameRecord f = frames.Read(result.frame);
  Check(result.row >= 1 && result.row <= fv::docstore::LineCount(f), "found outside the lines");
  // Rows count from 1, so row 1 is lines[0]. The line is upper-cased because the search text was.
  const std::string line = fv::strings::UpperCase(f.lines[static_cast<size_t>(result.row - 1)]);
  Check(result.col >= 1 &&
            line.compare(static_cast<size_t>(result.col - 1), upper.size(), upper) == 0,
        "the text is not where the search found it");
}

// Needs D.DOC to hold exactly old_frames on entry, since each outcome is judged against those
// bytes.
void CheckDeletion(fv::testing::TestPlatform& tp, const std::string& old_frames) {
  const fv::docstore::CatalogueEntry e{
      .description = "F", .directory = "", .frame_file = "D.DOC", .base_name = "D"};
  int32_t left = 0;
  try {
    left = fv::docstore::DeleteMarkedFrameRecords(tp.platform().fs, e);
  } catch (const fv::platform::IoError&) {
    Check(tp.ReadFile("D.DOC") == old_frames, "a failed deletion changed the frame file");
    return;
  }
  const std::string now = tp.ReadFile("D.DOC");
  // Zero means that nothing was removed, so the file must be byte for byte the old one, any
  // partial last record included.
  if (left == 0) {
    Check(now == old_frames, "a deletion of nothing changed the frame file");
    return;
  }
  // Record 0 stays in front of the numbered frames: with 3 left the file has 4 records, and D.LOC
  // 4 entries of 4 bytes, 16 in all.
  Check(now.size() == static_cast<size_t>(left + 1) * kFrameRecordSize, "frames left");
  Check(tp.ReadFile("D.LOC").size() == static_cast<size_t>(left + 1) * 4, "locations left");
  Check(tp.ReadFile("OLDHDOC") == old_frames, "OLDHDOC is not the old frame file");
  for (int32_t n = 1; n <= left; ++n) {
    const FrameRecord f = fv::docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(now.data()) +
                                                    static_cast<size_t>(n) * kFrameRecordSize);
    Check(!fv::docstore::IsMarkedForDeletion(f), "a marked frame survived");
    // The frames form a closed ring without record 0. With 3 left, frame 1 has previous 3 and next
    // 2, and frame 3 has previous 2 and next 1; a single frame points to itself both ways.
    Check(f.prev_frame == (n == 1 ? left : n - 1) && f.next_frame == (n == left ? 1 : n + 1),
          "renumbered ring");
  }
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
  const std::string frame_bytes(fv::fuzz::SectionAt(sections, 0));

  // A decoded record encodes to a record that decodes the same.
  std::string raw = frame_bytes.substr(0, kFrameRecordSize);
  // A short or empty section is padded to a whole record, so DecodeFrame never reads past the
  // string.
  raw.resize(kFrameRecordSize, '\xFF');
  const FrameRecord decoded =
      fv::docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(raw.data()));
  // Decoded values are compared, not bytes, so the encoding may differ from the raw input.
  Check(fv::docstore::DecodeFrame(fv::docstore::EncodeFrame(decoded).data()) == decoded,
        "a frame changes when re-encoded");

  fv::testing::TestPlatform tp;
  tp.WriteFile("D.DOC", frame_bytes);
  fv::fuzz::WriteIfGiven(tp, "D.LOC", fv::fuzz::SectionAt(sections, 2));
  {
    FrameFile frames;
    Check(frames.Open(tp.platform().fs, "D.DOC", false) == 0, "the frame file does not open");
    (void)fv::docstore::LooksLikeFrameFile(frames);
    const int32_t last = frames.LastFrame();
    // The division drops a partial last record: two and a half records give last 1, and less than
    // one record gives -1, which skips the loop and makes the read below ask for frame 0.
    Check(last == static_cast<int32_t>(frame_bytes.size() / kFrameRecordSize) - 1, "frame count");
    for (int32_t n = 0; n <= last; ++n) {
      const FrameRecord f = frames.Read(n);
      for (const std::string& line : f.lines) Check(line.size() <= 80, "a line over 80");
    }
    try {
      (void)frames.Read(last + 1);
      Check(false, "a frame beyond the end was read");
    } catch (const fv::platform::IoError&) {
    }
    // With last at least 1 the file holds two whole records, so the buffer is not empty and substr
    // starts within the bytes.
    if (last >= 1) {
      std::vector<uint8_t> all(static_cast<size_t>(last) * kFrameRecordSize);
      frames.ReadRecords(1, last, all.data());
      Check(std::string_view(reinterpret_cast<const char*>(all.data()), all.size()) ==
                std::string_view(frame_bytes).substr(kFrameRecordSize, all.size()),
            "records read in bulk differ from the file");
    }
    CheckSearch(frames, fv::fuzz::SectionAt(sections, 1));
  }
  // Comes last because it may rewrite D.DOC, and after the block so that frames is already
  // destroyed.
  CheckDeletion(tp, frame_bytes);
  fv::fuzz::ForgetRunReports();
  return 0;
}

// A whole editing session (fvedit, or fvnew) on fuzzed documents with a fuzzed key script,
// on the test platform. When the keys run out the terminal hangs up, which ends the session
// as a confirmed F10 does; after that end no temporary file is left, and files that held
// whole records still do (a frame file the reader accepted still passes its check).
// Sections: control (first byte: bit 0 runs fvnew; the rest is the key script, see
// KeysFromBytes), then the files docfiles.fv, 1.DOC, 1.LNK, 1.LOC, 1.NDX, FV.CFG, T.TXT
// (a text file to read into a frame) (an empty section: no file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "docstore/frame_file.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "platform/orderly_end.h"

namespace {

using fv::fuzz::Check;

constexpr const char* kFiles[] = {"docfiles.fv", "1.DOC",  "1.LNK", "1.LOC",
                                  "1.NDX",       "FV.CFG", "T.TXT"};
constexpr size_t kMaxKeys = 300;
constexpr const char* kTemporaries[] = {"1.MRG",   "d.lnk",       "1.NLO",
                                        "doc.idx", "FVBLOCK.$$$", "FVBLOCK2.$$$"};

bool IsFrameFile(fv::testing::TestPlatform& tp) {
  fv::docstore::FrameFile frames;
  return frames.Open(tp.platform().fs, "1.DOC", false) == 0 &&
         fv::docstore::LooksLikeFrameFile(frames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 128 * 1024) return 0;
  fv::testing::TestPlatform tp;
  const uint8_t flags = fv::fuzz::SetUpSession(
      tp, std::string_view(reinterpret_cast<const char*>(data), size),
      std::vector<const char*>(std::begin(kFiles), std::end(kFiles)), kMaxKeys);
  tp.hang_up_when_done = true;

  const bool frames_whole = fv::fuzz::WholeRecords(tp, "1.DOC", fv::docstore::kFrameRecordSize);
  const bool locations_whole = fv::fuzz::WholeRecords(tp, "1.LOC", 4);
  const bool catalogue_whole =
      fv::fuzz::WholeRecords(tp, "docfiles.fv", fv::docstore::kCatalogueRecordSize);
  const bool was_frame_file = IsFrameFile(tp);

  bool ended = false;
  try {
    (void)((flags & 1) ? fv::editor::RunNew(tp.platform(), {})
                       : fv::editor::RunEdit(tp.platform(), {}));
    ended = true;
  } catch (const fv::platform::EndRequested&) {
    // Hung up where the program has nothing to finish.
  } catch (const fv::platform::IoError&) {
    // A run-time error, which ends the real program with its report.
  }
  fv::fuzz::ForgetRunReports();
  fv::platform::AllowOrderlyEnd(false);
  if (!ended) return 0;
  for (const char* name : kTemporaries) Check(!tp.Exists(name), "a temporary file was left");
  if (frames_whole) {
    Check(fv::fuzz::WholeRecords(tp, "1.DOC", fv::docstore::kFrameRecordSize),
          "the session left a partial frame");
  }
  if (locations_whole) {
    Check(fv::fuzz::WholeRecords(tp, "1.LOC", 4), "the session left a partial location");
  }
  if (catalogue_whole) {
    Check(fv::fuzz::WholeRecords(tp, "docfiles.fv", fv::docstore::kCatalogueRecordSize),
          "the session left a partial catalogue record");
  }
  if (was_frame_file) Check(IsFrameFile(tp), "the session left a frame file the reader refuses");
  return 0;
}

// A whole reader session on fuzzed documents with a fuzzed key script, on the test
// platform: the reader must end or wait for its next key, never crash, overrun or hang.
// Sections: control (first byte: bit 0 opens 1.DOC from the command line, bits 1-3 a start
// frame for it; the rest is the key script, see KeysFromBytes), then the files docfiles.fv,
// 1.DOC, 1.LNK, 1.LOC, 1.NDX, 2.DOC, 2.LNK, 2.LOC, FV.CFG (an empty section: no file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "reader/reader.h"

namespace {

constexpr const char* kFiles[] = {"docfiles.fv", "1.DOC", "1.LNK", "1.LOC", "1.NDX",
                                  "2.DOC",       "2.LNK", "2.LOC", "FV.CFG"};
constexpr size_t kMaxKeys = 300;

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

  fv::platform::Args args;
  if (flags & 1) {
    args.push_back("1.DOC");
    if (const int frame = (flags >> 1) & 7) args.push_back(std::to_string(frame));
  }
  try {
    (void)fv::reader::RunReader(tp.platform(), args);
  } catch (const fv::testing::ScriptExhausted&) {
    // The reader waits for a key the script does not hold: the run is over.
  } catch (const fv::platform::IoError&) {
    // A run-time error, which ends the real program with its report.
  }
  fv::fuzz::ForgetRunReports();
  return 0;
}

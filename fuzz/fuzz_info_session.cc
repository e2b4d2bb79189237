// A whole fvinfo run (change an entry and rename its files, import a frame file, mark an
// entry deleted) on fuzzed files with a fuzzed key script, on the test platform. Whatever
// happens, no file's contents are lost (renames never replace a file) and a catalogue of
// whole records keeps whole records. Sections: the key script (see KeysFromBytes), then
// the files docfiles.fv, 1.DOC, 1.LNK, 1.LOC, 1.NDX, IMPORT.DOC (an empty section: no file).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "docinfo/docinfo.h"
#include "docstore/records.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"

namespace {

using fv::fuzz::Check;

constexpr const char* kFiles[] = {"docfiles.fv", "1.DOC", "1.LNK", "1.LOC", "1.NDX", "IMPORT.DOC"};
constexpr size_t kMaxKeys = 200;

// The contents of every file in the folder and below.
std::set<std::string> Contents(const fv::testing::TestPlatform& tp) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tp.dir(), ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out.emplace(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const auto sections = fv::fuzz::Sections(
      std::string_view(reinterpret_cast<const char*>(data), size), 1 + std::size(kFiles));
  fv::testing::TestPlatform tp;
  std::set<std::string> documents;  // the files other than the catalogue
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    std::string bytes(fv::fuzz::SectionAt(sections, i + 1));
    if (i == 0) bytes = fv::fuzz::CatalogueInFolder(bytes);
    if (i > 0 && !bytes.empty()) documents.insert(bytes);
    fv::fuzz::WriteIfGiven(tp, kFiles[i], bytes);
  }
  auto keys = fv::fuzz::KeysFromBytes(fv::fuzz::SectionAt(sections, 0), kMaxKeys);
  fv::fuzz::KeepKeysInFolder(keys);
  tp.RawKeys(keys);
  const bool catalogue_whole =
      fv::fuzz::WholeRecords(tp, "docfiles.fv", fv::docstore::kCatalogueRecordSize);

  try {
    (void)fv::docinfo::RunInfo(tp.platform(), {});
  } catch (const fv::testing::ScriptExhausted&) {
    // fvinfo waits for a key the script does not hold: what it did so far stays.
  } catch (const fv::platform::IoError&) {
    // A run-time error, which ends the real program with its report.
  }
  fv::fuzz::ForgetRunReports();
  const std::set<std::string> after = Contents(tp);
  for (const std::string& bytes : documents) {
    Check(after.count(bytes) == 1, "a document file's contents were lost");
  }
  if (catalogue_whole) {
    Check(fv::fuzz::WholeRecords(tp, "docfiles.fv", fv::docstore::kCatalogueRecordSize),
          "fvinfo left a partial catalogue record");
  }
  return 0;
}

// The marker of a renumbering on any bytes, left beside a document as if its maker had died,
// with the renumbering's passing files beside it: finishing it never crashes, touches no file
// but the document's own and its passing files, moves only a passing file onto one of the
// document's names, changes no catalogue record but the document's start frame, and leaves
// neither the marker nor a passing file behind when it succeeds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "docstore/catalogue.h"
#include "docstore/frame_renumbering.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/renumber_fixture.h"
#include "platform/dos_error.h"

namespace {

namespace stdfs = std::filesystem;

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = stdfs::directory_iterator(dir, ec); !ec && it != stdfs::directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[it->path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  using fv::fuzz::Check;
  fv::testing::TestPlatform tp;
  const auto& fs = tp.platform().fs;
  const auto entries = fv::fuzz::WriteRenumberInstallation(tp);
  const std::set<std::string> passing = {"1.RNF", "1.RNL", "1.RNK", "1.RNX", "1.RNT"};
  const std::set<std::string> own = {"1.DOC", "1.LOC", "1.LNK", "1.NDX"};
  for (const std::string& p : passing) tp.WriteFile(p, "passing " + p);
  tp.WriteFile("1.RNM", std::string(reinterpret_cast<const char*>(data), size));

  const auto before = Snapshot(tp.dir());
  bool completed = false;
  try {
    completed = fv::docstore::CompleteRenumbering(fs, entries[0]);
  } catch (const fv::platform::IoError&) {
    // A marker naming a file that cannot be put in place is an error the program reports.
  }
  const auto after = Snapshot(tp.dir());

  for (const auto& [name, bytes] : after) {
    if (name == fv::docstore::kCatalogueName || name == "1.RNM") continue;
    const auto was = before.find(name);
    if (own.count(name) != 0) {
      // The document's file as it was, or a passing file put in its place.
      const bool moved_in = bytes.rfind("passing ", 0) == 0 && before.count(bytes.substr(8)) != 0;
      Check((was != before.end() && was->second == bytes) || moved_in,
            "a file of the document took bytes of no passing file");
    } else {
      Check(passing.count(name) != 0 || (was != before.end() && was->second == bytes),
            "a file not of the document appeared or changed");
    }
  }
  for (const auto& [name, bytes] : before) {
    if (passing.count(name) != 0 || name == "1.RNM") continue;
    Check(after.count(name) != 0, "a file that is no passing file was removed");
  }
  if (completed) {
    for (const std::string& p : passing) Check(after.count(p) == 0, "a passing file was left");
    Check(after.count("1.RNM") == 0, "the marker was left");
  }

  fv::docstore::Catalogue catalogue;
  Check(catalogue.OpenReadOnly(fs) == 0, "the catalogue is gone");
  Check(catalogue.Count() == 3, "the catalogue changed its length");
  fv::docstore::CatalogueEntry first = catalogue.Read(1);
  first.start_frame = entries[0].start_frame;
  Check(first == fv::docstore::DecodeEntry(fv::docstore::EncodeEntry(entries[0]).data()),
        "the document's record changed beyond its start frame");
  Check(
      catalogue.Read(2) == fv::docstore::DecodeEntry(fv::docstore::EncodeEntry(entries[1]).data()),
      "another record changed");
  catalogue.Close();
  fv::fuzz::ForgetRunReports();
  return 0;
}

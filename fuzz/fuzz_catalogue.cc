// The catalogue on any bytes: every record read, the free record found and a new entry
// written there and read back; single records decoded and encoded again; the same bytes as a
// marker of a killed registration, taken back by the next program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "docstore/registration.h"
#include "fuzz/fuzz_support.h"

namespace {

using fv::docstore::CatalogueEntry;
using fv::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // A record decoded and encoded again decodes to the same entry.
  std::string record(bytes.substr(0, fv::docstore::kCatalogueRecordSize));
  record.resize(fv::docstore::kCatalogueRecordSize, '\xFF');
  const CatalogueEntry entry =
      fv::docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(record.data()));
  const auto encoded = fv::docstore::EncodeEntry(entry);
  Check(fv::docstore::DecodeEntry(encoded.data()) == entry, "an entry changes when re-encoded");
  (void)fv::docstore::IsDeleted(entry);
  (void)fv::docstore::IsDeleted(entry, true);
  (void)fv::docstore::FrameFilePath(entry);
  (void)fv::docstore::IndexFilePath(entry);

  fv::testing::TestPlatform tp;
  auto& fs = tp.platform().fs;
  fv::fuzz::WriteIfGiven(tp, fv::docstore::kCatalogueName, bytes);
  fv::docstore::Catalogue catalogue;
  const int32_t free = fv::docstore::RecordForNewDocument(catalogue, fs);
  const int32_t count = catalogue.Count();
  Check(free >= 1 && free <= count, "the free record is outside the catalogue");
  for (int32_t n = 0; n < count; ++n) {
    const CatalogueEntry e = catalogue.Read(n);
    if (n >= 1 && n < free)
      Check(!fv::docstore::IsDeleted(e), "a deleted record before the free one");
  }
  CatalogueEntry added = entry;
  added.description = "Added";
  catalogue.Write(free, added);
  catalogue.Flush();
  Check(catalogue.Read(free) == added, "a written entry reads back otherwise");
  Check(catalogue.Count() == (free == count ? count + 1 : count), "the count after a write");
  catalogue.MarkDeleted(free);
  Check(catalogue.FindFree() <= free, "a record marked deleted is not free");
  catalogue.Close();

  // The marker names only the entry's own files and a passing name in its folder.
  fv::docstore::MarkerContent marker;
  if (fv::docstore::DecodeMarker(bytes, &marker)) {
    fv::docstore::MarkerContent again;
    Check(fv::docstore::DecodeMarker(fv::docstore::EncodeMarker(marker), &again) &&
              again.entry == marker.entry && again.passing_file == marker.passing_file,
          "a marker changes when re-encoded");
    Check(marker.passing_file.find_first_of("\\/:") == std::string::npos,
          "a marker's passing name is a path");
  }
  // Taken back with its folder moved into the test's own, so no host file is at stake.
  fv::docstore::MarkerContent kept;
  const bool valid = fv::docstore::DecodeMarker(bytes, &kept);
  kept.entry.directory.clear();
  tp.WriteFile(fv::docstore::RegistrationMarkerName(free),
               valid ? fv::docstore::EncodeMarker(kept) : std::string(bytes.substr(0, 410)));
  (void)fv::docstore::WithdrawAbandonedDocuments(fs);
  Check(!tp.Exists(fv::docstore::RegistrationMarkerName(free)), "a dead marker stays");
  fv::fuzz::ForgetRunReports();
  return 0;
}

// fvinfo's rename marker on any bytes: a marker that decodes encodes to one that decodes to
// the same; and left beside the catalogue of an installation as if its maker had died, the
// change it names is finished without a crash, without touching another record, and moving
// only files of the document the record holds, none of whose contents is lost.
// Input: one byte choosing the marker's record (1 to 4; the catalogue has 3), then the marker.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "docstore/renaming.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "support/docstore_fixtures.h"

namespace {

namespace stdfs = std::filesystem;
using fv::docstore::CatalogueEntry;
using fv::fuzz::Check;
using fv::testing::FixtureDocument;
using fv::testing::FixtureFrame;

constexpr int32_t kDocuments = 3;

FixtureDocument Document(const std::string& directory, const std::string& base) {
  FixtureDocument d;
  d.directory = directory;
  d.base_name = base;
  d.frames = {FixtureFrame{{"Go " + fv::testing::TextLinkMarkup("Two") + " " + base}},
              FixtureFrame{{"Frame two of " + base}}};
  d.links[1] = {fv::docstore::TextLinkLine(1, "Two", 2)};
  d.index_lines = {"TWO:2"};
  return d;
}

// Every regular file under the folder (the marker left out), by path relative to it.
std::map<std::string, std::string> Snapshot(const std::string& dir, const std::string& marker) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = stdfs::recursive_directory_iterator(dir, ec);
       !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string rel = stdfs::relative(it->path(), dir).string();
    if (rel == marker) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The folder-relative host path of a DOS path, when it lies in the folder.
void AddHostPath(const fv::platform::DosFileSystem& fs, const std::string& dir,
                 const std::string& dos, std::set<std::string>* out) {
  std::string host;
  if (fs.ToHost(dos, &host) != 0) return;
  std::error_code ec;
  const stdfs::path full = stdfs::weakly_canonical(host, ec);
  if (ec) return;
  const std::string rel = stdfs::relative(full, stdfs::weakly_canonical(dir), ec).string();
  if (!ec) out->insert(rel);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const int32_t record = data[0] % (kDocuments + 1) + 1;
  const std::string_view marker(reinterpret_cast<const char*>(data) + 1, size - 1);

  fv::docstore::RenameMarkerContent content;
  const bool decoded = fv::docstore::DecodeRenameMarker(marker, &content);
  if (decoded) {
    fv::docstore::RenameMarkerContent again;
    Check(fv::docstore::DecodeRenameMarker(fv::docstore::EncodeRenameMarker(content), &again),
          "an encoded marker does not decode");
    Check(again.before == content.before && again.after == content.after &&
              again.moves == content.moves,
          "an encoded marker decodes to another");
  }

  fv::testing::TestPlatform tp;
  const auto& fs = tp.platform().fs;
  std::vector<CatalogueEntry> entries = {
      fv::testing::WriteDocument(tp, Document("", "1"), "One"),
      fv::testing::WriteDocument(tp, Document("", "2"), "Two"),
      fv::testing::WriteDocument(tp, Document("DOCS\\", "3"), "Three")};
  fv::testing::WriteCatalogue(tp, entries);
  tp.WriteFile("FV.CFG", "colours");
  tp.WriteFile("NOTES.TXT", "not a document's");
  const std::string marker_name = fv::docstore::RenameMarkerName(record);
  tp.WriteFile(marker_name, marker);

  // The files that may move: those of the record's document under either entry of the marker,
  // and only when the record holds one of them.
  std::set<std::string> movable;
  if (decoded && record <= kDocuments) {
    const auto stored = [](const CatalogueEntry& e) {
      return fv::docstore::DecodeEntry(fv::docstore::EncodeEntry(e).data());
    };
    const CatalogueEntry& held = entries[static_cast<size_t>(record - 1)];
    if (stored(content.before) == stored(held) || stored(content.after) == stored(held)) {
      for (const auto& m : content.moves) {
        AddHostPath(fs, tp.dir(), m.from, &movable);
        AddHostPath(fs, tp.dir(), m.to, &movable);
      }
    }
  }

  const auto before = Snapshot(tp.dir(), marker_name);
  fv::docstore::FinishAbandonedRenames(fs);
  for (const auto& m : content.moves) {
    // Names a rename made are looked up again now that the files have them.
    AddHostPath(fs, tp.dir(), m.from, &movable);
    AddHostPath(fs, tp.dir(), m.to, &movable);
  }
  // Never the files of another document, whatever names the marker gives.
  std::set<std::string> others;
  for (int32_t n = 1; n <= kDocuments; ++n) {
    if (n == record) continue;
    const CatalogueEntry& e = entries[static_cast<size_t>(n - 1)];
    for (const auto& m : fv::docstore::DocumentFileMoves(e, e))
      AddHostPath(fs, tp.dir(), m.to, &others);
  }
  for (const std::string& path : others) movable.erase(path);
  const auto after = Snapshot(tp.dir(), marker_name);

  std::multiset<std::string> moved_before, moved_after;
  for (const auto& [path, bytes] : before) {
    if (path == fv::docstore::kCatalogueName) continue;
    if (movable.count(path) != 0) {
      moved_before.insert(bytes);
      continue;
    }
    const auto it = after.find(path);
    Check(it != after.end() && it->second == bytes, "a file not of the document moved or changed");
  }
  for (const auto& [path, bytes] : after) {
    if (path == fv::docstore::kCatalogueName) continue;
    if (movable.count(path) != 0) {
      moved_after.insert(bytes);
    } else {
      Check(before.count(path) != 0, "a file appeared that is not of the document");
    }
  }
  Check(moved_before == moved_after, "a file of the document was lost or changed");

  // Only the marker's record may change, and only to one of the marker's entries.
  fv::docstore::Catalogue catalogue;
  Check(catalogue.OpenReadOnly(fs) == 0, "the catalogue is gone");
  Check(catalogue.Count() == kDocuments + 1, "the catalogue changed its length");
  for (int32_t n = 1; n <= kDocuments; ++n) {
    const CatalogueEntry now = catalogue.Read(n);
    const CatalogueEntry& was = entries[static_cast<size_t>(n - 1)];
    if (n != record || !decoded) {
      Check(now == was, "another record changed");
    } else if (now != was) {
      Check(now == fv::docstore::DecodeEntry(fv::docstore::EncodeEntry(content.before).data()) ||
                now == fv::docstore::DecodeEntry(fv::docstore::EncodeEntry(content.after).data()),
            "the record took an entry the marker does not name");
    }
  }
  catalogue.Close();
  fv::fuzz::ForgetRunReports();
  return 0;
}

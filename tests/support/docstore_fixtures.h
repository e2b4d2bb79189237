// Builders of byte-exact document-store files for tests: catalogues and whole documents
// (frame file, link file, location file, optional index file) in a TestPlatform's folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/records.h"
#include "support/test_platform.h"

namespace fv::testing {

// An entry as fvnew would make it: frame file = base name + ".DOC".
docstore::CatalogueEntry MakeEntry(std::string_view description, std::string_view directory,
                                   std::string_view base_name, int32_t start_frame = 1);

// Writes "docfiles.fv" in the installation folder: the header record, then `entries` as
// records 1, 2, ...
void WriteCatalogue(TestPlatform& tp, const std::vector<docstore::CatalogueEntry>& entries);

// One frame: its lines; the line count is the number of lines (1 for none) unless set.
struct FixtureFrame {
  std::vector<std::string> lines{};
  int16_t line_count = -1;
};

struct FixtureDocument {
  std::string directory{};             // DOS form as stored in an entry: "" , "DOCS\", "C:\DOCS\"
  std::string base_name{};             // files <base>.DOC, <base>.LNK, <base>.LOC (and <base>.NDX)
  std::vector<FixtureFrame> frames{};  // frames 1..L, written with the ring closed
  // Definition lines grouped by source frame (use docstore::TextLinkLine etc.).
  std::map<int32_t, std::vector<std::string>> links{};
  std::vector<std::string> index_lines{};  // written as given (sort them) when not empty
};

// Frame lines with the markers: "\x11" + text + "\x10" and so on.
std::string TextLinkMarkup(std::string_view text);
std::string ProgramLinkMarkup(std::string_view text);
std::string DocumentLinkMarkup(std::string_view description);

// The link file bytes for grouped definition lines: "#" and the groups, or "0" CR LF when
// there are none.
std::string LinkFileBytes(const std::map<int32_t, std::vector<std::string>>& groups);

// Writes the document's files (creating its folder); the location file is computed with
// RebuildLocationFile. Returns the catalogue entry that names it.
docstore::CatalogueEntry WriteDocument(TestPlatform& tp, const FixtureDocument& doc,
                                       std::string_view description = "Test Document",
                                       int32_t start_frame = 1);

// The host path (relative to the installation folder) of a DOS directory of an entry.
std::string HostRelativeDir(std::string_view dos_directory);

}  // namespace fv::testing

// The document the renumbering marker's fuzz target finishes a renumbering of, shared with the
// seed writer so that its seeds are markers of this very document.
#pragma once

#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::fuzz {

// Four frames with a link each way and index lines; frame 3 marked for deletion.
inline testing::FixtureDocument RenumberDocument(const std::string& directory,
                                                 const std::string& base) {
  testing::FixtureDocument d;
  d.directory = directory;
  d.base_name = base;
  d.frames = {testing::FixtureFrame{{"Go " + testing::TextLinkMarkup("Four") + " " + base}},
              testing::FixtureFrame{{"Frame two of " + base}},
              testing::FixtureFrame{{std::string(1, '\x14')}},
              testing::FixtureFrame{{"Back " + testing::TextLinkMarkup("One")}}};
  d.links[1] = {docstore::TextLinkLine(1, "Four", 4)};
  d.links[4] = {docstore::TextLinkLine(4, "One", 1)};
  d.index_lines = {"FOUR:4", "TWO:2"};
  return d;
}

// The installation: document 1 (to renumber) and 2 in the folder, a file of nobody's.
inline std::vector<docstore::CatalogueEntry> WriteRenumberInstallation(testing::TestPlatform& tp) {
  std::vector<docstore::CatalogueEntry> entries = {
      testing::WriteDocument(tp, RenumberDocument("", "1"), "One", 4),
      testing::WriteDocument(tp, RenumberDocument("", "2"), "Two")};
  testing::WriteCatalogue(tp, entries);
  tp.WriteFile("NOTES.TXT", "not a document's");
  return entries;
}

}  // namespace fv::fuzz

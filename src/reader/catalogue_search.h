// "S": the text searched for in every document of the catalogue, the finds in a list filled
// while the search runs (toolkit::FoundList over docstore::CatalogueFinds); Enter reads a
// find's document at its frame with the text in reverse, and Esc there comes back to the list.
#pragma once

#include <string>

#include "docstore/catalogue_finds.h"
#include "reader/reader.h"
#include "toolkit/found_list.h"

namespace fv::reader {

// What the reader keeps of the last search of all documents while a find is read.
struct CatalogueResults {
  CatalogueResults(ReaderState& s, std::string typed);
  std::string typed;
  docstore::CatalogueFinds finds;
  toolkit::FoundList list;
  // The document-link level of the document a find opened; the return from it shows the
  // list again (0: no find open).
  int level = 0;
};

// "S": asks "Search All Documents For : " and shows the list.
void SearchAllDocuments(ReaderState& s);
// After a return from a document: when a find of the list had opened it, the list comes back.
void BackToCatalogueResults(ReaderState& s);

}  // namespace fv::reader

// "S": the text searched for in every document of the catalogue, the finds in a list filled
// while the search runs (toolkit::FoundList over docstore::CatalogueSearch); Enter reads a
// find's document at its frame with the text in reverse, and Esc there comes back to the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "docstore/catalogue_search.h"
#include "reader/reader.h"
#include "toolkit/found_list.h"

namespace fv::reader {

// The finds of the catalogue's documents as a list's source: kept as places (a few bytes
// each) and their text read again when a row is shown.
class CatalogueFinds final : public toolkit::FoundSource {
 public:
  // `upper_text` as UpperCase makes it; `path` reaches an entry's frame file.
  CatalogueFinds(const platform::DosFileSystem& fs, docstore::Catalogue& catalogue,
                 std::string upper_text, docstore::EntryPath path = {});
  Step FindMore(const std::function<bool()>& stop) override;
  size_t size() const override { return hits_.size(); }
  toolkit::FoundRow Row(size_t i) override;
  const docstore::CatalogueHit& hit(size_t i) const { return hits_[i]; }
  const std::string& upper_text() const { return upper_; }
  size_t kept_bytes() const { return hits_.capacity() * sizeof(docstore::CatalogueHit); }

 private:
  std::string upper_;
  docstore::CatalogueSearch search_;
  docstore::CatalogueHitReader reader_;
  std::vector<docstore::CatalogueHit> hits_;
};

// What the reader keeps of the last search of all documents while a find is read.
struct CatalogueResults {
  CatalogueResults(ReaderState& s, std::string typed);
  std::string typed;
  CatalogueFinds finds;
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

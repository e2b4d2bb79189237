// The finds of the search of every document as the source of a toolkit::FoundList: kept as
// places (CatalogueHit, a few bytes each) and their text read again when a row is shown. The
// reader's S uses it, and so can any program that shows the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "docstore/catalogue_search.h"
#include "toolkit/found_list.h"

namespace fv::docstore {

class CatalogueFinds final : public toolkit::FoundSource {
 public:
  // `upper_text` as UpperCase makes it; `path` reaches an entry's frame file. The catalogue
  // must stay open while the finds are used.
  CatalogueFinds(const platform::DosFileSystem& fs, Catalogue& catalogue, std::string upper_text,
                 EntryPath path = {});
  // A document that cannot be searched has nothing to show and is passed over.
  Step FindMore(const std::function<bool()>& stop) override;
  size_t size() const override { return hits_.size(); }
  toolkit::FoundRow Row(size_t i) override;
  const CatalogueHit& hit(size_t i) const { return hits_[i]; }
  const std::string& upper_text() const { return upper_; }
  size_t kept_bytes() const { return hits_.capacity() * sizeof(CatalogueHit); }

 private:
  std::string upper_;
  CatalogueSearch search_;
  CatalogueHitReader reader_;
  std::vector<CatalogueHit> hits_;
};

}  // namespace fv::docstore

/*
 * Keeps each find of the catalogue search as a small place and reads its text back when a list row
 * is wanted; the search moves forward only, while rows can be asked for in any order.
 */
#include "docstore/catalogue_finds.h"

namespace fv::docstore {

// search_ is declared before reader_, so it copies path before reader_ moves it away.
CatalogueFinds::CatalogueFinds(const platform::DosFileSystem& fs, Catalogue& catalogue,
                               std::string upper_text, EntryPath path)
    : upper_(std::move(upper_text)),
      search_(fs, catalogue, upper_, path),
      reader_(fs, catalogue, std::move(path)) {}

toolkit::FoundSource::Step CatalogueFinds::FindMore(const std::function<bool()>& stop) {
  while (true) {
    switch (search_.Next(stop)) {
      case CatalogueSearch::Step::kHit:
        hits_.push_back(search_.hit());
        return Step::kFound;
      case CatalogueSearch::Step::kFault:
        continue;
      case CatalogueSearch::Step::kStopped:
        return Step::kStopped;
      case CatalogueSearch::Step::kEnd:
        return Step::kEnd;
    }
  }
}

toolkit::FoundRow CatalogueFinds::Row(size_t i) {
  const CatalogueHit& h = hits_[i];
  toolkit::FoundRow row;
  row.frame = h.frame;
  row.col = h.col;
  row.length = static_cast<int>(upper_.size());
  // If this fails, line stays empty and the row still shows its place.
  reader_.Read(h, &row.description, &row.line);
  return row;
}

}  // namespace fv::docstore

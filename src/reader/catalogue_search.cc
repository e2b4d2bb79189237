#include "reader/catalogue_search.h"

#include <memory>

#include "docstore/catalogue.h"
#include "platform/keys.h"
#include "strings/strings.h"

namespace fv::reader {

namespace {

constexpr int kTermWidth = 65;  // as the text search's prompt

// The list shown until a find is chosen (its document is then shown at the find) or it is
// closed (the frame shown before comes back).
void ShowResults(ReaderState& s) {
  CatalogueResults& r = *s.catalogue_results;
  if (!r.list.Open()) {
    // An Esc that stopped the search before any find says enough.
    if (!r.list.stopped()) {
      s.ui.TextMessageAndWait(r.typed + " Not Found - Press A Key To Continue");
    }
    s.catalogue_results.reset();
    RestoreTitle(s);
    RedrawFrame(s);
    return;
  }
  while (r.list.Run()) {
    const docstore::CatalogueHit hit = r.finds.hit(r.list.selected());
    docstore::CatalogueEntry entry;
    if (hit.record < s.catalogue.Count()) entry = s.catalogue.Read(hit.record);
    if (docstore::IsDeleted(entry) || entry.frame_file.empty()) {
      Refuse(s, "Document is DELETED, cannot read - Press A Key");
    } else {
      RestoreTitle(s);
      if (OpenCatalogueDocument(s, hit.record, entry, hit.frame)) {
        r.level = s.document_link_next;
        // As the letter-key search leaves it: no link highlighted, the cursor on the text,
        // which shows in reverse until the next key; "n" searches on in this document.
        if (s.link_highlighted) UnhighlightLink(s);
        s.search_term = r.finds.upper_text();
        s.search_frame = hit.frame;
        s.row = hit.row;
        s.col = hit.col;
        s.ui.BodyWindow();
        s.ui.GotoXY(s.col, s.row);
        MarkFoundText(s);
        return;
      }
    }
    r.list.Open();
  }
  RestoreTitle(s);
  RedrawFrame(s);
}

}  // namespace

CatalogueResults::CatalogueResults(ReaderState& s, std::string typed_text)
    : typed(std::move(typed_text)),
      finds(s.fs, s.catalogue, strings::UpperCase(typed),
            [&s](const docstore::CatalogueEntry& e) { return EntryFramePath(s, e); }),
      list(s.ui, finds, typed) {}

void SearchAllDocuments(ReaderState& s) {
  if (!s.catalogue.is_open() && !FindCatalogue(s)) {
    Refuse(s, "Can't Find DOCFILES.FV - Press A Key");
    return;
  }
  std::string typed = s.catalogue_results ? s.catalogue_results->typed : "";
  s.ui.ShowMessage("Search All Documents For : ");
  s.ui.ReadField(typed, kTermWidth, toolkit::FieldMode::kShown);
  // Esc on the text offered ends the prompt too: it does not search every document again.
  if (typed.empty() || s.ui.key_ch() == platform::ch::kEsc) {
    RestoreTitle(s);
    return;
  }
  s.catalogue_results = std::make_shared<CatalogueResults>(s, typed);
  ShowResults(s);
}

void BackToCatalogueResults(ReaderState& s) {
  if (!s.catalogue_results || s.catalogue_results->level == 0 ||
      s.document_link_next != s.catalogue_results->level - 1) {
    return;
  }
  s.catalogue_results->level = 0;
  ShowResults(s);
}

}  // namespace fv::reader

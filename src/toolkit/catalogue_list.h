// The numbered list of the catalogue, page by page, from which a program's user picks a
// document by typing its number. The toolkit knows nothing of the catalogue file: the caller
// gives the record count and the text of each row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/ui.h"

namespace fv::toolkit {

struct ListPageStyle {
  int page_length = 18;  // rows of records on one page
  std::string prompt;    // written after an empty row below the records ("Select : ")
  // Whether a new page writes the selection typed so far again after the prompt.
  bool echo_selection = false;
  // Whether Backspace erases the last character typed instead of joining the selection.
  bool backspace_erases = false;
  // Why a selection names no document the caller can open ("No Such Document"), or an empty
  // text when it names one. With it, Enter on a refused selection beeps, writes the reason
  // beside the selection after two blanks and asks again: the next key starts a new one.
  std::function<std::string(const std::string& selection)> refusal = {};
};

struct ListChoice {
  bool cancelled = false;  // ended with Esc
  std::string selection;   // the characters typed, as typed (Esc leaves them here too)
  // Where the cursor stood when the choice ended, in the body window.
  int end_col = 1, end_row = 1;
};

// Lists records 1 .. count - 1 in the body window, page_length to a page (PgDn goes on while
// records remain, PgUp goes back to the first page), and reads the selection until Enter or
// Esc. Every character but Enter and Esc, Backspace too, is added to the selection and shown
// at the cursor; extended keys other than PgDn and PgUp do nothing. The selection survives a
// page change. row_text(n) gives the row of record n. An empty selection is never refused.
ListChoice ChooseFromCatalogue(Ui& ui, int32_t count,
                               const std::function<std::string(int32_t)>& row_text,
                               const ListPageStyle& style);

// The row of catalogue record `record` in such a list: "N. description", cut at the screen's
// edge so that a long description never wraps and pushes the list out of the window.
std::string CatalogueRowText(int32_t record, std::string_view description);

// The reason every chooser gives for a selection that names no record of the catalogue (0,
// text that is no number, a number past the end).
inline constexpr char kNoSuchDocument[] = "No Such Document";
// ... and for a record marked deleted.
inline constexpr char kDeletedDocument[] = "Document Is Deleted";

}  // namespace fv::toolkit

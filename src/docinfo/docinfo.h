// Document information: the form that edits one catalogue entry and renames the document's
// files with it (used by the editor and by fvinfo), and fvinfo, the catalogue maintenance
// program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "docstore/renaming.h"
#include "platform/dos_fs.h"
#include "platform/platform.h"
#include "toolkit/ui.h"

namespace fv::docinfo {

// ---- form.cc ----------------------------------------------------------------------------

struct FormOptions {
  // Inside an editing session the document's files are open where they lie: the form then
  // takes a new path only when it names the same folder.
  bool files_open = false;
};

struct FormResult {
  bool changed = false;  // false: the description was left empty; nothing was touched
  // The renames carried out, in order.
  std::vector<docstore::FileMove> renamed;
};

// Where the form's entry is kept: record `record` of `catalogue` (opened for the change when
// it is not open).
struct FormTarget {
  docstore::Catalogue& catalogue;
  int32_t record;
};

// The form on an entry in memory: draws in the body window, edits the five fields, and once
// they are done renames the document's files when the frame file name changes and writes
// the new entry to `target` with them (docstore::ChangeDocumentEntry: a kill leaves the old
// names or the new ones everywhere). Leaves the new entry in `entry` (unchanged when the
// result says so). A program ended during the form (EndRequested) has changed nothing.
FormResult EditEntry(toolkit::Ui& ui, docstore::CatalogueEntry& entry, const FormTarget& target,
                     const FormOptions& options = {});

// The form on catalogue record `record`: read, edited, written back with the renames. When
// the record cannot be written, the renames are undone before the error ends the program,
// so that the files still match the catalogue.
void DocumentInfoForm(toolkit::Ui& ui, docstore::Catalogue& catalogue, int32_t record,
                      const FormOptions& options = {});

// Which of the document's files (frame, link, location, index, journal) move from the names
// of `from` to those of `to` (the folder of `to`, each entry's frame file name and base
// name): the files present whose name changes. Either all can move or none: a new name taken
// by another file gives the message that says why nothing is renamed; otherwise an empty
// text. Files missing under their old names are skipped (with none present, nothing is
// checked: the entry is only pointed at the new names); a name that already leads to the
// file is no change.
std::string PlanDocumentRenames(const platform::DosFileSystem& fs,
                                const docstore::CatalogueEntry& from,
                                const docstore::CatalogueEntry& to,
                                std::vector<docstore::FileMove>* moves);

// ---- fvinfo.cc --------------------------------------------------------------------------

extern const char kMenuTitle[];  // row 1 of the main menu

struct InfoState {
  explicit InfoState(platform::Platform& p) : ui(p) {}

  toolkit::Ui ui;
  docstore::Catalogue catalogue;
  // Some paths end with their last message left on the screen.
  bool clear_at_end = true;
};

int RunInfo(platform::Platform& p, const platform::Args& args);  // fvinfo

void InfoMain(InfoState& s);
// Lists the catalogue under `title` and returns the record typed, or nothing for an empty
// selection, Esc, or a number that names no document (after saying so).
std::optional<int32_t> ChooseCatalogueEntry(InfoState& s, std::string_view title);
void ChangeDocument(InfoState& s);
void DeleteDocument(InfoState& s);
void ImportDocument(InfoState& s);

// Why a file cannot be imported as a document (not a frame file, or a name the catalogue
// cannot hold), or an empty text when it can.
std::string ImportRefusal(const platform::DosFileSystem& fs, std::string_view path);

}  // namespace fv::docinfo

// The document information form inside the editor (Alt-F8, File / Edit Document Info). The
// session goes on under the names the form gives: its frame, link and location files stay
// open across a rename (an open file follows its new name), and the session end builds the
// link file, its temporary files and the index from the entry, so they land under the new
// base name as well.
#include "docinfo/docinfo.h"
#include "docstore/catalogue.h"
#include "editor/editor.h"

namespace fv::editor {

void DocumentInfoForm(EditorState& s) {
  docstore::CatalogueEntry entry = s.entry;
  docinfo::FormOptions options;
  options.files_open = true;
  // fvedit keeps the catalogue open for the session and fvnew too; fvnew writes the entry
  // again at the session end. Written with the renames, the catalogue agrees with the files
  // even if the session never ends in order.
  const docinfo::FormResult result =
      docinfo::EditEntry(s.ui, entry, docinfo::FormTarget{s.catalogue, s.entry_record}, options);
  if (!result.changed) return;
  const bool moved = entry.directory != s.entry.directory || entry.frame_file != s.entry.frame_file;
  s.entry = entry;
  // The hold on the document follows its frame file to the new name.
  if (moved) docstore::LockDocument(s.fs, s.entry, &s.document_lock);
}

}  // namespace fv::editor

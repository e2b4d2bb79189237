#!/bin/bash
# Document information in a real terminal: fvedit renames a document's files with Alt-F8,
# a link is made and the session ends; fvread opens the document from the catalogue and
# follows the link, and the folder holds only the document's files under the new name.
# Then fvinfo imports a frame file that fvconv wrote for another installation, and fvread
# lists and opens it.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv fvedit fvinfo fvread
INST=$FV_WORK/inst
OTHER=$FV_WORK/other
mkdir -p "$INST/DOCS" "$OTHER/BOOKS"
awk 'BEGIN { for (i = 1; i <= 25; i++) printf "Line %d of the manual\r\n", i }' >"$INST/MANUAL.TXT"
awk 'BEGIN { for (i = 1; i <= 3; i++) printf "Book line %d\r\n", i }' >"$OTHER/BOOK.TXT"

# Converts $1 (in the current installation) into the folder $3 under the description $2.
convert() {
  fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
  fv_type "$1"
  fv_keys Enter
  fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
  fv_type "$2"
  fv_keys Enter
  fv_wait_text "Enter the PATH (Directory Name)"
  fv_type "$3"
  fv_keys Enter
  fv_wait_text "Finished - Press A Key To Continue"
  fv_keys Enter
}

fv_run "cd '$INST' && $FV_BIN_DIR/fvconv; echo conv-rc=\$?"
convert MANUAL.TXT Manual DOCS
fv_wait_text "conv-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvedit: Alt-F8, a link, the session end -------------------------------------------
fv_run "$FV_BIN_DIR/fvedit; echo edit-rc=\$?"
fv_wait_text "1. Manual"
fv_type "1"
fv_keys Enter
fv_wait_text "Line 1 of the manual"
fv_keys M-F8
fv_wait_text "Description : Manual"
[ "$(fv_row 11)" = "     │Disk Name   : MANUAL.DOC" ] || fv_fail "disk name row: $(fv_row 11)"
fv_keys Enter Enter
fv_type "GUIDE.DOC"
fv_keys Enter
# The files are renamed before Name Only is edited, on the base name the entry held.
for _ in $(seq 50); do [ -e "$INST/DOCS/GUIDE.LOC" ] && break; sleep 0.1; done
fv_wait_text "Name Only   : MANUAL"
[ "$(fv_tmux display-message -p -t fv '#{cursor_x},#{cursor_y}')" = "26,11" ] ||
  fv_fail "cursor at Name Only: $(fv_tmux display-message -p -t fv '#{cursor_x},#{cursor_y}')"
fv_keys Enter Enter
fv_wait_gone "Description :"
[ "$(fv_row 3)" = "Line 1 of the manual" ] || fv_fail "frame not redrawn: $(fv_row 3)"
files=$(fv_file_names "$INST/DOCS")
[ "$files" = "GUIDE.DOC GUIDE.LNK GUIDE.LOC " ] || fv_fail "files after the form: $files"

fv_keys F4
fv_wait_text "Establish Text Link (y/n) ?"
fv_type "y"
fv_keys Right Right Right Right F4 PgDn
fv_wait_text "Frame: 2"
fv_keys F5
fv_wait_text "Link Established - Press A Key To Continue"
fv_keys Enter
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "edit-rc=0"
fv_wait_prompt
files=$(fv_file_names "$INST/DOCS")
[ "$files" = "GUIDE.DOC GUIDE.LNK GUIDE.LOC " ] || fv_fail "files after the session: $files"
grep -aq "^1@.Line|2" "$INST/DOCS/GUIDE.LNK" || fv_fail "link file: $(cat -v "$INST/DOCS/GUIDE.LNK")"
fv_run "clear"
fv_wait_prompt

# --- fvread: the catalogue, the renamed document, the link ------------------------------
fv_run "$FV_BIN_DIR/fvread; echo read-rc=\$?"
fv_wait_text "Documents Entered So Far"
fv_wait_text "1. Manual"
fv_type "1"
fv_keys Enter
fv_wait_text "Folivane Reader"
fv_wait_text "of the manual"
[ "$(fv_row 3)" = "◄Line► 1 of the manual" ] || fv_fail "frame 1: $(fv_row 3)"
fv_keys Enter
fv_wait_text "Line 21 of the manual"
fv_keys Escape
fv_wait_text "read-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvinfo: a frame file of another installation imported, then read -------------------
fv_run "cd '$OTHER' && $FV_BIN_DIR/fvconv; echo conv2-rc=\$?"
convert BOOK.TXT Book BOOKS
fv_wait_text "conv2-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

book_path="${OTHER//\//\\}\\BOOKS\\BOOK.DOC"
fv_run "cd '$INST' && $FV_BIN_DIR/fvinfo; echo info-rc=\$?"
fv_wait_text "Document Information Editor"
fv_wait_text "3. Delete A Document"
fv_type "2"
fv_wait_text "Enter Document Description:"
fv_type "Imported Book"
fv_keys Enter
fv_wait_text "Enter Document Path\\Disk Name:"
fv_type "$book_path"
fv_keys Enter
fv_wait_text "Document Added To Folivane System - Press A Key"
fv_keys Enter
fv_wait_text "info-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

fv_run "$FV_BIN_DIR/fvread; echo read2-rc=\$?"
fv_wait_text "2. Imported Book"
fv_type "2"
fv_keys Enter
fv_wait_text "Book line 1"
[ "$(fv_row 5)" = "Book line 3" ] || fv_fail "imported frame: $(fv_row 5)"
fv_keys Escape
fv_wait_text "read2-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvinfo: an import of a missing file ends with its message left on the screen -------
cp "$INST/docfiles.fv" "$FV_WORK/docfiles.before"
fv_run "$FV_BIN_DIR/fvinfo; echo info2-rc=\$?"
fv_wait_text "3. Delete A Document"
fv_type "2"
fv_wait_text "Enter Document Description:"
fv_type "Missing"
fv_keys Enter
fv_wait_text "Enter Document Path\\Disk Name:"
fv_type "NOSUCH.DOC"
fv_keys Enter
fv_wait_text "File Not Found - Press A Key"
fv_keys Enter
fv_wait_text "info2-rc=0"
fv_screen | grep -q "^File Not Found - Press A Key" || fv_fail "message gone: $(fv_screen)"
fv_screen | grep -q "^Enter Document Path.Disk Name: NOSUCH.DOC" ||
  fv_fail "screen not left: $(fv_screen)"
cmp -s "$INST/docfiles.fv" "$FV_WORK/docfiles.before" || fv_fail "catalogue changed"
fv_pass

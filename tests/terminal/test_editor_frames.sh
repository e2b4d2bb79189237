#!/bin/bash
# Document links and frame deletion with the real programs in a real terminal: fvedit links
# a frame to another catalogued document, fvread follows that link into the other document
# and comes back with Esc; fvedit deletes two marked frames of a five-frame document, and
# fvread pages round the three that are left without a gap.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv fvedit fvread
INST=$FV_WORK/inst
mkdir -p "$INST/DOCS"
# Three texts of 20-line frames: Guide (2 frames), Manual (2), Pages (5).
awk 'BEGIN { for (i = 1; i <= 40; i++) printf "Guide line %d\r\n", i }' >"$INST/GUIDE.TXT"
awk 'BEGIN { for (i = 1; i <= 40; i++) printf "Manual line %d\r\n", i }' >"$INST/MANUAL.TXT"
awk 'BEGIN { for (i = 1; i <= 100; i++) printf "Pages line %d\r\n", i }' >"$INST/PAGES.TXT"

convert() { # FILE DESCRIPTION
  fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvconv; echo conv-rc=\$((40 + 2))"
  fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
  fv_type "$1"
  fv_keys Enter
  fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
  fv_type "$2"
  fv_keys Enter
  fv_wait_text "Enter the PATH (Directory Name)"
  fv_type "DOCS"
  fv_keys Enter
  fv_wait_text "Finished - Press A Key To Continue"
  fv_keys Enter
  fv_wait_text "conv-rc=42"
  fv_wait_prompt
}
convert GUIDE.TXT Guide
convert MANUAL.TXT Manual
convert PAGES.TXT Pages

# Opens record $1 in fvedit and waits for its first frame line $2.
edit() {
  fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvedit; echo edit-rc=\$((40 + 2))"
  fv_wait_text "Choose a Document to Edit"
  fv_wait_text "3. Pages"
  fv_type "$1"
  fv_keys Enter
  fv_wait_text "$2"
  fv_wait_text "ESC = Menu"
}
quit_editor() {
  fv_keys F10
  fv_wait_text "Quit Editing (y/n) ?"
  fv_type "y"
  fv_wait_text "edit-rc=42"
  fv_wait_prompt
}

# --- fvedit: a document link from Guide's frame 1 to Manual -----------------------------
edit 1 "Guide line 1"
fv_keys C-F5
fv_wait_text "Link To Another Document (y/n) ?"
fv_type "y"
fv_wait_text "Link To :"
fv_wait_text "Current Document is : Guide"
[ "$(fv_row 4)" = "2. Manual" ] || fv_fail "list row 2: $(fv_row 4)"
fv_type "2"
fv_keys Enter
fv_wait_text "Document Link Added - Press A Key To Continue"
fv_keys Enter
fv_wait_text "≡Manual≡Guide line 1"
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "0 2" ] || fv_fail "cursor at $cx $cy, not on the first marker"
# Ctrl-F2 lists nothing yet: the frame's lines live in the session until it ends.
fv_keys C-F2
fv_wait_text "No Links For This Frame - Press A Key To Continue"
fv_keys Enter
fv_wait_gone "No Links For This Frame"
quit_editor
[ "$(od -An -c "$INST/DOCS/GUIDE.LNK" | tr -s ' ')" = " # \r \n 1 @ 360 M a n u a l \r \n" ] ||
  fv_fail "link file: $(od -An -c "$INST/DOCS/GUIDE.LNK")"

# --- fvedit again: Ctrl-F2 now lists the link file's line -------------------------------
edit 1 "≡Manual≡Guide line 1"
fv_keys C-F2
fv_wait_text "Links:Frame 1"
[ "$(fv_row 3)" = "1@≡Manual" ] || fv_fail "listed: $(fv_row 3)"
fv_keys Enter
fv_wait_text "Guide line 2"
quit_editor

# --- fvread follows the link into Manual and returns with Esc ---------------------------
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvread; echo read-rc=\$((40 + 2))"
fv_wait_text "3. Pages"
fv_type "1"
fv_keys Enter
fv_wait_text "≡Manual≡Guide line 1"
fv_keys Enter
fv_wait_text "Manual line 1"
[ "$(fv_row 3)" = "Manual line 1" ] || fv_fail "Manual's frame 1: $(fv_row 3)"
fv_keys Escape
fv_wait_text "≡Manual≡Guide line 1"
fv_wait_gone "Manual line 1"
fv_keys Escape
fv_wait_text "read-rc=42"
fv_wait_prompt

# --- fvedit deletes frames 2 and 4 of Pages ---------------------------------------------
edit 3 "Pages line 1"
mark_frame() { # FRAME
  fv_keys C-F3
  fv_wait_text "Goto Frame #:"
  fv_type "$1"
  fv_keys Enter
  fv_wait_text "Frame: $1"
  fv_keys C-F6
  fv_wait_text "Mark Frame For Deletion ? (y/n)"
  fv_type "y"
  fv_wait_text "Frame Marked For Deletion - Press A Key"
  fv_keys Enter
  fv_wait_gone "Frame Marked For Deletion"
}
mark_frame 2
mark_frame 4
fv_keys C-F7
fv_wait_text "Delete Frames ? (y/n)"
fv_type "y"
fv_wait_text "All Marked Frames Deleted - Press A Key" 30
[ "$(fv_row 3)" = "Pages line 1" ] || fv_fail "frame 1 after the deletion: $(fv_row 3)"
fv_wait_text "Frame: 1"
fv_keys Enter
fv_keys PgDn
fv_wait_text "Pages line 41"
fv_wait_text "Frame: 2"
quit_editor
[ "$(stat -c %s "$INST/DOCS/PAGES.DOC")" = $((4 * 1630)) ] || fv_fail "frame file size"
[ "$(stat -c %s "$INST/DOCS/OLDHDOC")" = $((6 * 1630)) ] || fv_fail "OLDHDOC size"
[ "$(stat -c %s "$INST/DOCS/PAGES.LOC")" = 16 ] || fv_fail "location file size"

# --- fvread pages round the three frames that are left ----------------------------------
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvread; echo read-rc=\$((40 + 2))"
fv_wait_text "3. Pages"
fv_type "3"
fv_keys Enter
fv_wait_text "Pages line 1"
for first in 41 81 1 41; do
  fv_keys NPage
  fv_wait_re "^Pages line $first\$"
  [ "$(fv_row 3)" = "Pages line $first" ] || fv_fail "after PgDn: $(fv_row 3)"
done
for first in 1 81 41; do
  fv_keys PPage
  fv_wait_re "^Pages line $first\$"
  [ "$(fv_row 3)" = "Pages line $first" ] || fv_fail "after PgUp: $(fv_row 3)"
done
fv_keys Escape
fv_wait_text "read-rc=42"
fv_wait_prompt

fv_pass

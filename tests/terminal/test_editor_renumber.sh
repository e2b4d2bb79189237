#!/bin/bash
# Frames of a linked document deleted and moved with the real programs in a real terminal:
# fvedit deletes frame 2 of a four-frame document whose frames link to each other, and the
# screen after shows frame 1 with its link; the mark taken back; frame 4 moved before
# frame 1; fvdoc check finds nothing, and fvread follows the links to the same text.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdoc fvedit fvread
INST=$FV_WORK/inst
mkdir -p "$INST"
cat >"$FV_WORK/linked.fvs" <<'EOF'
@description Linked Notes
@frame 1
Page one
{To four|4}
@index one
@frame 2
Page two, to be deleted
@frame 3
Page three
{Back to one|1}
@frame 4
Page four
{To three|3}
@index four
EOF
(cd "$INST" && "$FV_BIN_DIR/fvdoc" compile "$FV_WORK/linked.fvs" -o DOCS --register >/dev/null) ||
  fv_fail "compile --register failed"

edit() { # FIRST_LINE
  fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
  fv_wait_text "Choose a Document to Edit"
  fv_wait_text "1. Linked Notes"
  fv_type "1"
  fv_keys Enter
  fv_wait_text "$1"
  fv_wait_text "ESC = Menu"
}
goto() { # FRAME
  fv_keys C-F3
  fv_wait_text "Goto Frame #:"
  fv_type "$1"
  fv_keys Enter
  fv_wait_text "Frame: $1"
}

# --- frame 2 marked, the mark taken back, marked again and deleted ----------------------
edit "Page one"
goto 2
fv_keys C-F6
fv_wait_text "Mark Frame For Deletion ? (y/n)"
fv_type "y"
fv_wait_text "Frame Marked For Deletion - Press A Key"
fv_keys Enter
fv_wait_gone "Frame Marked For Deletion"
fv_keys C-F6
fv_wait_text "Unmark Frame ? (y/n)"
fv_type "y"
fv_wait_text "Frame Mark Removed - Press A Key"
[ "$(fv_row 3)" = "Page two, to be deleted" ] || fv_fail "line 1 not back: $(fv_row 3)"
fv_keys Enter
fv_keys C-F6
fv_wait_text "Mark Frame For Deletion ? (y/n)"
fv_type "y"
fv_wait_text "Frame Marked For Deletion - Press A Key"
fv_keys Enter
fv_keys C-F7
fv_wait_text "Delete Frames ? (y/n)"
fv_type "y"
fv_wait_text "All Marked Frames Deleted - Press A Key" 30
# The screen after: frame 1 with its link, which now leads to frame 3.
[ "$(fv_row 3)" = "Page one" ] || fv_fail "frame 1 after the deletion: $(fv_row 3)"
[ "$(fv_row 4)" = "◄To four►" ] || fv_fail "frame 1's link: $(fv_row 4)"
fv_wait_re "^Frame: 1 "
fv_keys Enter
fv_wait_gone "All Marked Frames Deleted"
fv_keys NPage
fv_wait_text "Page three"
fv_wait_text "◄Back to one►"
fv_wait_re "^Frame: 2 "
fv_keys NPage
fv_wait_text "Page four"
fv_wait_re "^Frame: 3 "

# --- frame 3 (Page four) moved before frame 1 --------------------------------------------
fv_keys C-k
fv_type "f"
fv_wait_text "Move Frame Before Frame #:"
fv_type "1"
fv_keys Enter
fv_wait_text "Frame Moved - Press A Key"
[ "$(fv_row 3)" = "Page four" ] || fv_fail "the moved frame: $(fv_row 3)"
fv_wait_re "^Frame: 1 "
fv_keys Enter
fv_wait_gone "Frame Moved"
fv_quit_editor
[ "$(stat -c %s "$INST/DOCS/linked.doc")" = $((4 * 1630)) ] || fv_fail "frame file size"
(cd "$INST" && "$FV_BIN_DIR/fvdoc" check >/dev/null) || fv_fail "fvdoc check found faults"
for f in "$INST"/DOCS/*; do
  case "${f##*/}" in linked.doc | linked.lnk | linked.loc | linked.ndx | OLDHDOC | OLDLOC) ;;
  *) fv_fail "left behind: ${f##*/}" ;;
  esac
done

# --- fvread: each link leads to the same text as before ----------------------------------
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvread; echo read-rc=\$((40 + 2))"
fv_wait_text "1. Linked Notes"
fv_type "1"
fv_keys Enter
# The start frame followed its frame: Page one is frame 2 now.
fv_wait_re "^Page one\$"
fv_keys Enter
fv_wait_re "^Page four\$"
fv_keys Enter
fv_wait_re "^Page three\$"
fv_keys Enter
fv_wait_re "^Page one\$"
fv_keys Escape
fv_wait_text "read-rc=42"

fv_pass

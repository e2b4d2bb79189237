#!/bin/bash
# The editor's keys in sight in a real terminal: the bottom row names the next keys of each
# mode (editing, a link pending, a block marked, a block cut, box drawing), PgDn on the last
# frame says how to add one, the pull-downs show their keys, Ctrl-F4 gives up a pending link
# and leaves the files as they were, and F10 with a cut block not put back asks before the
# block is lost.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvnew fvedit
unset COMSPEC
INST=$FV_WORK/inst
mkdir -p "$INST"

status_row() { fv_row 1 | sed 's/ *$//'; }
body_row() { fv_row $(($1 + 2)) | sed 's/ *$//'; }
# The bottom row of frame $1 with the hint $2 from column 19 (counted in characters: the
# middle dot is two bytes).
LC_ALL=C.UTF-8
pad() {
  local s=$1
  while [ "${#s}" -lt "$2" ]; do s+=" "; done
  printf '%s' "$s"
}
bottom() { printf '%sESC = Menu' "$(pad "$(pad "Frame: $1" 18)$2" 69)"; }
expect_bottom() {
  local want
  want=$(bottom "$1" "$2")
  fv_wait_text "$2"
  [ "$(fv_row 24)" = "$want" ] || fv_fail "bottom row ($3): [$(fv_row 24)] want [$want]"
}
EDITING="F1 Help · F4 Link · Ctrl-Enter New Frame"

# --- a document of two frames -----------------------------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvnew; echo fvnew-rc=\$?"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
fv_type "Hint Story"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
fv_keys Enter
fv_wait_text "Edit Mode"
expect_bottom 1 "$EDITING" "editing"
fv_type "See the Intro here"
fv_keys Enter
fv_type "second line"
fv_keys Enter
fv_type "third line"
fv_wait_text "third line"
fv_keys C-j
fv_wait_text "Frame: 2"
fv_type "Target frame"
fv_wait_text "Target frame"
fv_quit_editor fvnew
cp "$INST/1.DOC" "$FV_WORK/doc0"
cp "$INST/1.LNK" "$FV_WORK/lnk0"
cp "$INST/1.LOC" "$FV_WORK/loc0"

fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Hint Story"
fv_type "1"
fv_keys Enter
fv_wait_text "See the Intro here"
expect_bottom 1 "$EDITING" "fvedit"

# --- a pending link: the hint, then Ctrl-F4 on the target frame takes it back ------------------
fv_keys Right Right Right Right Right Right Right Right F4
fv_wait_text "Establish Text Link (y/n) ?"
fv_type "y"
fv_wait_text "Mark Link - Press F4 To Finish"
fv_keys Right Right Right Right Right F4
fv_wait_text "F5 To Link From ◄Intro►"
expect_bottom 1 "F5 on the target frame · Ctrl-F4 cancels" "link pending"
fv_keys NPage
fv_wait_text "Frame: 2"
expect_bottom 2 "F5 on the target frame · Ctrl-F4 cancels" "link pending, frame 2"
# F10 is refused while the link waits.
fv_keys F10
sleep 0.3
[ "$(status_row)" = "F5 To Link From ◄Intro►" ] || fv_fail "F10 while pending: $(status_row)"
fv_keys C-F4
fv_wait_gone "F5 To Link From"
fv_wait_text "Edit Mode"
expect_bottom 2 "$EDITING" "after the cancel"

# --- PgDn on the last frame ----------------------------------------------------------------
fv_keys NPage
expect_bottom 2 "Last Frame - Ctrl-Enter Adds One" "PgDn on the last frame"
fv_keys PPage
fv_wait_text "See the Intro here"
[ "$(body_row 1)" = "See the Intro here" ] || fv_fail "markers left: $(body_row 1)"
expect_bottom 1 "$EDITING" "back on frame 1"

# --- the pull-downs show their keys --------------------------------------------------------
fv_keys Escape
fv_wait_text "File  Mode  Block"
fv_type "l"
fv_keys Enter
fv_wait_text "Cancel Link  Ctrl-F4"
fv_screen | grep -q "│ Text              F4 │" || fv_fail "Links pull-down without keys"
fv_keys Escape
fv_wait_gone "Cancel Link"
fv_keys Escape
fv_wait_text "Edit Mode"

# --- block marking, then a cut block and the question at F10 --------------------------------
fv_keys Down C-k b
fv_wait_text "MarkBlock"
expect_bottom 1 "Down Marks · Ctrl-K K End Block · Esc Cancels" "block marking"
fv_keys Down C-k k
fv_wait_text "Copy     Move     Write"
fv_type "m"
fv_wait_gone "second line"
expect_bottom 1 "Ctrl-K V Move Here · F1 Help · F4 Link" "block cut"
fv_keys F10
fv_wait_text "A Cut Block Is Not Placed - Quit Anyway (y/n) ?"
fv_type "n"
fv_wait_text "Edit Mode"
[ "$(body_row 2)" = "third line" ] || fv_fail "after n: $(body_row 2)"
fv_keys NPage
fv_wait_text "Frame: 2"
fv_keys C-k v
fv_wait_text "second line"
expect_bottom 2 "$EDITING" "block placed"

# --- box drawing ------------------------------------------------------------------------------
fv_keys F3
fv_wait_text "(S)ingle or (D)ouble"
fv_type "s"
expect_bottom 2 "F3 Ends Box Drawing" "box drawing"
fv_keys F3
expect_bottom 2 "$EDITING" "box drawing ended"

# --- F10 as always once the block is in; the files hold the move and no link ------------------
fv_quit_editor fvedit
[ "$(od -An -tx1 "$INST/1.LNK" | tr -d ' \n')" = "$(od -An -tx1 "$FV_WORK/lnk0" | tr -d ' \n')" ] ||
  fv_fail "link file changed"

# --- a cancel on the source frame leaves the frame file as before F4 --------------------------
cp "$INST/1.DOC" "$FV_WORK/doc1"
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Hint Story"
fv_type "1"
fv_keys Enter
fv_wait_text "See the Intro here"
fv_keys Right Right Right Right F4
fv_wait_text "Establish Text Link (y/n) ?"
fv_type "y"
fv_wait_text "Mark Link - Press F4 To Finish"
fv_keys Right Right Right F4
fv_wait_text "F5 To Link From ◄the►"
fv_keys C-F4
fv_wait_text "Edit Mode"
[ "$(body_row 1)" = "See the Intro here" ] || fv_fail "markers left: $(body_row 1)"
fv_quit_editor fvedit
cmp -s "$INST/1.DOC" "$FV_WORK/doc1" || fv_fail "frame file changed by the cancel"
cmp -s "$INST/1.LNK" "$FV_WORK/lnk0" || fv_fail "link file changed by the cancel"
cmp -s "$INST/1.LOC" "$FV_WORK/loc0" || fv_fail "location file changed by the cancel"
fv_any_file "$INST"/*.JNL && fv_fail "a journal was left"

fv_pass

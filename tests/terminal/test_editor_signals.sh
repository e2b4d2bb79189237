#!/bin/bash
# The editor and the end of its terminal: killed outright in the middle of a session it leaves
# the document as the last session left it, every link reachable, and the next program on it
# finishes the session from its journal; a hang-up (the terminal closed) ends the session as a
# confirmed quit would, the new link written.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvedit fvread fvdemo
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
DOC=DOCS/TOUR.DOC # record 1 of the demo catalogue
BASE=${DOC%.DOC}
cp "$INST/$BASE.LNK" "$FV_WORK/old.lnk"
cp "$INST/$BASE.LOC" "$FV_WORK/old.loc"
cp "$INST/$BASE.DOC" "$FV_WORK/old.doc"

# The editor started by this window's shell, not one of another test running meanwhile.
editor_pid() { pgrep -P "$(fv_pane_pid)" -x fvedit; }

# Opens the first document, takes frame 1's links into the session with a new text link to
# a new frame, and leaves the link waiting to be written.
edit_with_new_link() {
  fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
  fv_wait_text "Choose a Document to Edit"
  fv_type "1"
  fv_keys Enter
  fv_wait_text "Edit Mode"
  fv_keys End
  fv_type " Fresh"
  fv_keys Left Left Left Left Left F4
  fv_wait_text "Establish Text Link (y/n) ?"
  fv_type "y"
  fv_keys Right Right Right Right Right F4
  fv_wait_text "F5 To Link From ◄Fresh►"
  fv_keys C-j
  fv_wait_gone "Welcome to Folivane" # the new, empty frame
  fv_keys F5
  fv_wait_text "Link Established - Press A Key To Continue"
  fv_keys Enter
  fv_wait_text "Edit Mode"
}

# --- SIGKILL in the middle of the session ----------------------------------------------------
edit_with_new_link
pid=$(editor_pid)
[ -n "$pid" ] || fv_fail "no fvedit process"
kill -KILL "$pid"
fv_wait_text "fvedit-rc=137"
# Nothing could give the terminal back: Ctrl-J runs the line while Enter is still raw.
fv_type "stty sane; tput rmcup; clear"
fv_keys C-j
fv_wait_prompt
cmp -s "$INST/$BASE.LNK" "$FV_WORK/old.lnk" || fv_fail "the link file changed"
# The location file has a record for the appended frame; the old ones are as they were.
cmp -s -n "$(stat -c %s "$FV_WORK/old.loc")" "$INST/$BASE.LOC" "$FV_WORK/old.loc" ||
  fv_fail "the location file changed"
# Every link of the last session is still reachable: the reader lists frame 1's links.
fv_run "cd '$INST' && $FV_BIN_DIR/fvread $DOC; echo fvread-rc=\$?"
fv_wait_text "Folivane Reader"
fv_keys C-F2
fv_wait_re "^1@"
fv_keys Escape
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt
# The reader, the next program on the document, finished the killed session from its
# journal: the link made before the kill is in the link file now.
grep -q $'\x11Fresh|' "$INST/$BASE.LNK" || fv_fail "the killed session's link was not finished"
[ -e "$INST/$BASE.JNL" ] && fv_fail "the journal was left"
# The next part starts from the document as it was.
cp "$FV_WORK/old.lnk" "$INST/$BASE.LNK"
cp "$FV_WORK/old.loc" "$INST/$BASE.LOC"
cp "$FV_WORK/old.doc" "$INST/$BASE.DOC"

# --- SIGHUP: the session ends in order -------------------------------------------------------
edit_with_new_link
pid=$(editor_pid)
kill -HUP "$pid"
fv_wait_re "fvedit-rc=(129|0)"
fv_run "stty sane; clear"
fv_wait_prompt
grep -q $'\x11Fresh|' "$INST/$BASE.LNK" || fv_fail "the new link was not written"
for f in "$INST"/DOCS/*.MRG "$INST"/DOCS/d.lnk; do
  [ -e "$f" ] && fv_fail "temporary file left: $f"
done
fv_run "cd '$INST' && $FV_BIN_DIR/fvread $DOC; echo fvread-rc=\$?"
fv_wait_text "◄Fresh►"
fv_keys Escape
fv_wait_text "fvread-rc=0"

fv_pass

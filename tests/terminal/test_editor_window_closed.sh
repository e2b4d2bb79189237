#!/bin/bash
# The editor's terminal window closed under it: fvedit run by an interactive bash in a tmux
# window, a text link made and established, then the window killed while editing, just
# after F10 y (the session end under way) and after the end. Each time the link is in the
# link file, link and location files agree and the frame ring is closed. The same with fvnew
# once.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvedit fvnew fvdoc fvdemo
command -v bash >/dev/null || fv_fail "no bash"
unset COMSPEC
DOC=DOCS/TOUR.DOC # record 1 of the demo catalogue

# A window of its own whose shell is an interactive bash, as a terminal emulator would start
# it; the lib's helpers then act on it (the session's current window).
open_bash_window() {
  fv_tmux new-window -t fv "cd '$1' && env PS1='ed\$ ' bash --norc --noprofile -i"
  fv_wait_text "ed\$"
}

# The editor process of the current window, and waiting until it has gone.
editor_of_window() { pgrep -P "$(fv_pane_pid)" -x "$1"; }
wait_gone() {
  local deadline=$((SECONDS + 10))
  while kill -0 "$1" 2>/dev/null; do
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "$2 still runs after its window was closed"
    sleep 0.05
  done
}

# Link and location files agree, the ring is closed and the new link is in the link file;
# `$1` the installation, `$2` the document, `$3` the findings of fvdoc check before.
check_document() {
  local found
  found=$(cd "$1" && "$FV_BIN_DIR/fvdoc" check "$2" 2>&1)
  [ "$found" = "$3" ] || fv_fail "fvdoc check on $2 after $4: $found"
  grep -q $'\x11Fresh|' "$1/${2%.DOC}.LNK" || fv_fail "the link was lost ($4)"
  fv_any_file "$1"/DOCS/*.MRG "$1"/DOCS/*.NLO "$1"/DOCS/d.lnk &&
    fv_fail "temporary link files left ($4)"
  return 0
}

# Text, a link marked on " Fresh" and a new frame for it, established with F5; $1 is text of
# the frame the link is made in.
make_link() {
  fv_keys End
  fv_type " Fresh"
  fv_keys Left Left Left Left Left F4
  fv_wait_text "Establish Text Link (y/n) ?"
  fv_type "y"
  fv_keys Right Right Right Right Right F4
  fv_wait_text "F5 To Link From ◄Fresh►"
  fv_keys C-j
  fv_wait_gone "$1" # the new, empty frame
  fv_keys F5
  fv_wait_text "Link Established - Press A Key To Continue"
  fv_keys Enter
  fv_wait_text "Edit Mode"
}

trial=0
for moment in editing editing editing editing editing editing ending ending ending after; do
  trial=$((trial + 1))
  INST=$FV_WORK/inst$trial
  "$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
  before=$(cd "$INST" && "$FV_BIN_DIR/fvdoc" check "$DOC" 2>&1)
  open_bash_window "$INST"
  fv_run "$FV_BIN_DIR/fvedit"
  fv_wait_text "Choose a Document to Edit"
  fv_type "1"
  fv_keys Enter
  fv_wait_text "Edit Mode"
  make_link "Welcome to Folivane"
  pid=$(editor_of_window fvedit)
  [ -n "$pid" ] || fv_fail "no fvedit in the window"
  case $moment in
    ending)
      fv_keys F10
      fv_wait_text "Quit Editing (y/n) ?"
      fv_type "y"
      ;;
    after)
      fv_keys F10
      fv_wait_text "Quit Editing (y/n) ?"
      fv_type "y"
      wait_gone "$pid" fvedit
      ;;
  esac
  fv_tmux kill-window -t fv
  wait_gone "$pid" fvedit
  check_document "$INST" "$DOC" "$before" "the window closed $moment (trial $trial)"
done

# --- fvnew: a new document, its first link, the window closed before the session end --------
INST=$FV_WORK/new
mkdir -p "$INST"
open_bash_window "$INST"
fv_run "$FV_BIN_DIR/fvnew"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
fv_type "Fresh Story"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_type "A tale"
make_link "A tale"
pid=$(editor_of_window fvnew)
[ -n "$pid" ] || fv_fail "no fvnew in the window"
fv_tmux kill-window -t fv
wait_gone "$pid" fvnew
check_document "$INST" 1.DOC "1 document, 0 problems" "fvnew's window closed"

fv_pass

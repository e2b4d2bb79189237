#!/bin/bash
# The mouse in fvread and fvinfo in a real terminal, on the demo installation: a click on a
# row of the document list, on a text link and on a document link, the wheel both ways, a
# click on a row of the frame map, a right click back; mouse reporting is on while each
# program runs and off after Esc ends fvread, after a SIGTERM and after fvinfo ends, and
# never on with --no-mouse or FV_MOUSE=0.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvread fvinfo
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"

# fvread's help names the flag and says what the mouse does.
help=$("$FV_BIN_DIR/fvread" --help)
grep -q -- "--no-mouse leave the mouse to the terminal" <<<"$help" ||
  fv_fail "fvread --help names no --no-mouse"
grep -q "^Mouse: a click on a link follows it" <<<"$help" ||
  fv_fail "fvread --help says nothing of the mouse"

# click COL ROW [BUTTON]: a press and its release there (button 0 left, 2 right).
click() {
  fv_mouse "${3:-0}" "$1" "$2"
  fv_mouse "${3:-0}" "$1" "$2" m
}
child_pid() { # the process the shell of the window runs
  local pid
  for _ in $(seq 100); do
    pid=$(ps -o pid= --ppid "$(fv_pane_pid)" | tr -d ' ' | head -n1)
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.05
  done
  fv_fail "no process in the window"
}

fv_wait_mouse_modes 000 "before any program"
fv_run "cd '$INST' && $FV_BIN_DIR/fvread; echo fvread-rc=\$?"
fv_wait_text "Documents Entered So Far"
fv_wait_mouse_modes 111 "while fvread lists the documents"

# Past the last row of the list nothing happens; the first row opens the tour.
click 5 8
sleep 0.3
fv_wait_text "Documents Entered So Far"
click 5 3
fv_wait_text "Start here:"

# A text link: "How links work" on row 15 leads to frame 2.
click 20 15
fv_wait_text "There are three kinds of links"
# The wheel turns the frames: down to frame 3, up again to frame 2.
fv_mouse 65 40 12
fv_wait_text "Searching the text"
fv_mouse 64 40 12
fv_wait_text "There are three kinds of links"
# "Back to the start" on row 18 (frame 2's line 16), then the document link on row 19.
click 3 18
fv_wait_text "Start here:"
click 45 19
fv_wait_text "keeper who had not spoken"
# A right click goes back to the frame the link was on.
click 40 12 2
fv_wait_text "Start here:"
fv_wait_gone "keeper who had not spoken"

# A row of a list: the frame map's third row is frame 3.
fv_keys m
fv_wait_text "Frame Map - Enter Opens A Frame"
click 10 5
fv_wait_text "Searching the text"
fv_wait_gone "Frame Map"

# Esc at the first document ends the reader; the terminal's mouse is its own again.
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_mouse_modes 000 "after Esc ended fvread"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# A SIGTERM ends it in order, and the mouse is given back too.
fv_run "$FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo fvread-rc=\$?"
fv_wait_text "Start here:"
fv_wait_mouse_modes 111 "fvread before SIGTERM"
kill -TERM "$(child_pid)"
fv_wait_re "^fvread-rc=[0-9]+"
fv_wait_mouse_modes 000 "after SIGTERM"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# fvinfo: a click on the menu's third line lists the documents to delete, a right click
# gives the list up and the run ends with the mouse off.
fv_run "$FV_BIN_DIR/fvinfo; echo fvinfo-rc=\$?"
fv_wait_text "3. Delete A Document"
fv_wait_mouse_modes 111 "while fvinfo runs"
click 12 6
fv_wait_text "Delete Document"
fv_wait_text "1. Welcome to Folivane"
# Only the press: fvinfo ends at it, and a terminal reports no release once reporting is off.
fv_mouse 2 40 12
fv_wait_text "fvinfo-rc=0"
fv_wait_mouse_modes 000 "after fvinfo ended"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# Refused, the mouse stays the terminal's and a report sent anyway does nothing.
for refuse in "$FV_BIN_DIR/fvread --no-mouse DOCS/TOUR.DOC" "FV_MOUSE=0 $FV_BIN_DIR/fvread DOCS/TOUR.DOC"; do
  fv_run "$refuse; echo fvread-rc=\$?"
  fv_wait_text "Start here:"
  fv_wait_mouse_modes 000 "with $refuse"
  click 20 15
  sleep 0.3
  fv_screen | grep -q "There are three kinds of links" && fv_fail "a click followed a link with $refuse"
  fv_keys Escape
  fv_wait_text "fvread-rc=0"
  fv_wait_prompt
  fv_run "clear"
  fv_wait_prompt
done
fv_run "FV_MOUSE=0 $FV_BIN_DIR/fvinfo; echo fvinfo-rc=\$?"
fv_wait_text "3. Delete A Document"
fv_wait_mouse_modes 000 "fvinfo with FV_MOUSE=0"
fv_keys Escape
fv_wait_text "fvinfo-rc=0"

fv_pass

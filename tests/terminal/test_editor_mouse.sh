#!/bin/bash
# The mouse in fvedit in a real terminal: a click in the text and typing there, a click past a
# line's end, a click on the menu bar and on the Search pull-down's Frame Map with a click on a
# row of the map, the wheel both ways and on the last frame, a drag marking two lines and
# Ctrl-K C copying them; the frame file holds what was typed and copied. Mouse reporting is on
# while fvedit runs and off after F10, after a SIGTERM, and never on with --no-mouse.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvnew fvedit fvdoc
unset COMSPEC
INST=$FV_WORK/inst
mkdir -p "$INST"

body_row() { fv_row $(($1 + 2)) | sed 's/ *$//'; }
# click COL ROW: a left press and its release there.
click() {
  fv_mouse 0 "$1" "$2"
  fv_mouse 0 "$1" "$2" m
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
cursor() { fv_tmux display-message -p -t fv '#{cursor_x},#{cursor_y}'; }

# --- fvnew: two frames, the mouse on ---------------------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvnew; echo fvnew-rc=\$?"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
fv_wait_mouse_modes 111 "while fvnew asks"
fv_type "Mouse Story"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_type "first line"
fv_keys Enter
fv_type "second line"
fv_keys Enter
fv_type "third line"
fv_keys Enter
fv_type "fourth"
fv_wait_text "fourth"
fv_keys C-j
fv_wait_text "Frame: 2"
fv_type "Frame two"
fv_wait_text "Frame two"
fv_quit_editor fvnew
fv_wait_mouse_modes 000 "after F10 ended fvnew"

# --- fvedit: clicks, the menu, the wheel, a drag ------------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Mouse Story"
fv_type "1"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_wait_mouse_modes 111 "while fvedit edits"
# Column 7 of frame row 2 (screen row 4), between "second" and " line".
click 7 4
[ "$(cursor)" = "6,3" ] || fv_fail "the cursor after the click: $(cursor)"
fv_type "X"
fv_wait_text "secondX line"
# Past the end of row 1: the cursor goes after its last character.
click 60 3
fv_type "!"
fv_wait_text "first line!"

# The bar's Search, its Frame Map entry, and the map's second row.
click 36 1
fv_wait_text "│ Frame Map"
click 37 6
fv_wait_text "Frame Map - Enter Goes To A Frame, Esc Returns"
click 10 4
fv_wait_text "Frame two"
fv_wait_text "Frame: 2"
fv_wait_text " Edit Mode "

# The wheel: up to frame 1, down to frame 2, down again on the last frame says so.
fv_mouse 64 40 12
fv_wait_text "first line!"
fv_wait_text "Frame: 1"
fv_mouse 65 40 12
fv_wait_text "Frame: 2"
fv_mouse 65 40 12
fv_wait_text "Last Frame - Ctrl-Enter Adds One"
fv_mouse 64 40 12
fv_wait_text "Frame: 1"

# A drag over rows 1 and 2, then C and Ctrl-K C: the two lines copied over rows 3 and 4.
fv_mouse 0 3 3
fv_mouse 32 3 4
fv_wait_text "MarkBlock"
fv_mouse 0 3 4 m
fv_wait_text "Copy     Move     Write"
fv_type "c"
fv_wait_text " Edit Mode "
fv_keys C-k c
fv_wait_gone "fourth"
[ "$(body_row 3)" = "first line!" ] || fv_fail "row 3 after the copy: $(body_row 3)"
[ "$(body_row 4)" = "secondX line" ] || fv_fail "row 4 after the copy: $(body_row 4)"
fv_quit_editor fvedit
fv_wait_mouse_modes 000 "after F10 ended fvedit"

# The files: frame 1 as edited and copied, frame 2 untouched.
"$FV_BIN_DIR/fvdoc" decompile "$INST/1.DOC" >"$FV_WORK/source" 2>&1 ||
  fv_fail "fvdoc decompile: $(cat "$FV_WORK/source")"
expected=$'first line!\nsecondX line\nfirst line!\nsecondX line'
grep -A4 '^@frame 1' "$FV_WORK/source" | tail -n 4 >"$FV_WORK/frame1"
[ "$(cat "$FV_WORK/frame1")" = "$expected" ] || fv_fail "frame 1 stored: $(cat "$FV_WORK/source")"
grep -q '^Frame two$' "$FV_WORK/source" || fv_fail "frame 2 stored: $(cat "$FV_WORK/source")"

# --- a SIGTERM ends fvedit in order and gives the mouse back ---------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Mouse Story"
fv_type "1"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_wait_mouse_modes 111 "fvedit before SIGTERM"
kill -TERM "$(child_pid)"
fv_wait_text "fvedit-rc="
fv_wait_mouse_modes 000 "after SIGTERM"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- --no-mouse: reporting stays off and a click changes nothing -------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit --no-mouse; echo fvedit-rc=\$?"
fv_wait_text "1. Mouse Story"
fv_type "1"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_wait_mouse_modes 000 "fvedit --no-mouse"
click 5 4
sleep 0.3
[ "$(cursor)" = "0,2" ] || fv_fail "a click moved the cursor with --no-mouse: $(cursor)"
fv_quit_editor fvedit
fv_pass

#!/bin/bash
# The mouse in a real terminal, through fvkeys: reporting is turned on while the program runs
# (press and release, drag, SGR coordinates), the SGR and X10 reports arrive as events on the
# cells of the screen, and reporting is off again after a normal end, a SIGTERM and a crash;
# --no-mouse and FV_MOUSE=0 never turn it on.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

FVKEYS="$FV_BIN_DIR/fvkeys"
[ -x "$FVKEYS" ] || fv_fail "no fvkeys in $FV_BIN_DIR"

keys_pid() {
  local shell_pid pid
  shell_pid=$(fv_pane_pid)
  for _ in $(seq 100); do
    pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n1)
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.05
  done
  fv_fail "fvkeys has no process id"
}
# x10 BUTTON COL ROW: an X10 report (each value + 32 in one byte).
x10() { fv_hex 1b 5b 4d "$(printf %02x $(($1 + 32)))" "$(printf %02x $(($2 + 32)))" \
  "$(printf %02x $(($3 + 32)))"; }
# mouse_line BUTTON ACTION COL ROW SHIFT: fvkeys' row for a mouse event.
mouse_line() { printf 'mouse %-6s %-7s   column %3d   row %3d   shift %3d' "$@"; }

fv_wait_mouse_modes 000 "before any program"
fv_run "stty -g >\$FV_WORK/before; $FVKEYS; echo rc=\$?; stty -g >\$FV_WORK/after"
fv_wait_text "fvkeys: press keys to see their codes."
fv_wait_mouse_modes 111 "while fvkeys runs"

fv_mouse 0 10 5
fv_wait_text "$(mouse_line left press 10 5 0)" 5
fv_mouse 0 10 5 m
fv_wait_text "$(mouse_line left release 10 5 0)" 5
fv_mouse 32 11 6
fv_wait_text "$(mouse_line left drag 11 6 0)" 5
fv_mouse 64 40 12
fv_wait_text "$(mouse_line up press 40 12 0)" 5
fv_mouse 18 80 25
fv_wait_text "$(mouse_line right press 80 25 4)" 5
# The X10 form, where a terminal sends only that; its release names no button.
x10 1 7 8
fv_wait_text "$(mouse_line middle press 7 8 0)" 5
x10 3 7 8
fv_wait_text "$(mouse_line middle release 7 8 0)" 5

# On a bigger terminal the model is the top left 80 x 25: a press beside or below it is
# dropped, a release there ends on the model's edge; coordinates past 223 come through SGR.
fv_resize 300 40
fv_wait_text "$(mouse_line middle release 7 8 0)"
[ "$(fv_tmux display-message -p -t fv '#{pane_width}x#{pane_height}')" = 300x40 ] ||
  fv_fail "the pane did not grow"
fv_mouse 0 250 5
fv_mouse 0 5 30
fv_mouse 0 250 30 m
fv_wait_text "$(mouse_line left release 80 25 0)" 5
fv_screen | grep -q "column 250\|row  30" && fv_fail "an event outside the model came through"
fv_screen | grep -q "$(mouse_line left press 5 25 0)" && fv_fail "a press below the model came"
fv_resize 80 25
fv_wait_text "fvkeys: press keys to see their codes."

fv_keys Escape Escape
fv_wait_text "rc=0"
fv_wait_mouse_modes 000 "after the normal end"
fv_wait_prompt
fv_run "cmp -s \$FV_WORK/before \$FV_WORK/after && echo tty-same-\$((1 + 1))"
fv_wait_text "tty-same-2"
fv_run "clear"
fv_wait_prompt

# A signal, and a crash: the emergency restore turns the mouse off as well.
for sig in TERM SEGV; do
  fv_run "stty -g >\$FV_WORK/before; $FVKEYS; echo rc=\$?; stty -g >\$FV_WORK/after"
  fv_wait_text "fvkeys: press keys"
  fv_wait_mouse_modes 111 "fvkeys before SIG$sig"
  kill -"$sig" "$(keys_pid)"
  fv_wait_re "^rc=[1-9][0-9]*"
  fv_wait_mouse_modes 000 "after SIG$sig"
  fv_wait_prompt
  fv_run "cmp -s \$FV_WORK/before \$FV_WORK/after && echo tty-restored-\$((2 + 2))"
  fv_wait_text "tty-restored-4"
  fv_run "clear"
  fv_wait_prompt
done

# Refused: the terminal keeps its own selection, and a report sent anyway is not an event.
for refuse in "$FVKEYS --no-mouse" "FV_MOUSE=0 $FVKEYS"; do
  fv_run "$refuse; echo rc=\$?"
  fv_wait_text "fvkeys: press keys"
  fv_mouse 0 10 5
  fv_keys F1
  fv_wait_re "^ch +0   scan  59   "
  fv_wait_mouse_modes 000 "with $refuse"
  fv_screen | grep -q "^mouse" && fv_fail "a mouse event with $refuse"
  fv_keys Escape Escape
  fv_wait_text "rc=0"
  fv_wait_prompt
  fv_run "clear"
  fv_wait_prompt
done

fv_pass

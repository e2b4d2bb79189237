#!/bin/bash
# The line input editor and the messages that wait, in a real terminal: fvnew's description
# field is edited with Home, Right, Ins, Backspace, End, Left and Del as the terminal sends
# them, and the terminal's cursor stands where editing left it; the directory field's
# default, the installation's own folder in the form that moves with it (".\\"), goes when a
# character is typed; a directory that does not exist rings the terminal's bell once and its message waits
# for a key; Esc in the emptied field ends fvnew.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

[ -x "$FV_BIN_DIR/fvnew" ] || fv_fail "no fvnew in $FV_BIN_DIR"
# Deep enough that its DOS form runs past the end of the field's row.
INST=$FV_WORK/inst/$(printf 'a%.0s' $(seq 30))/$(printf 'b%.0s' $(seq 40))/cc
mkdir -p "$INST"
DOSDIR=$(cd "$INST" && pwd -P | tr / "\\\\")\\
[ "${#DOSDIR}" -gt 78 ] || fv_fail "the folder's name is too short: $DOSDIR"
BELLS=$FV_WORK/bells
: >"$BELLS"
fv_tmux set-option -g monitor-bell on
fv_tmux set-option -g bell-action any
fv_tmux set-hook -g alert-bell "run-shell 'echo bell >>$BELLS'"

cursor() { fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}'; }
bells() { wc -l <"$BELLS" | tr -d ' '; }
# Waits until the cursor stands at X Y (0-based, as tmux counts).
wait_cursor() {
  local deadline=$((SECONDS + 10))
  until [ "$(cursor)" = "$1 $2" ]; do
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "cursor at $(cursor), not $1 $2"
    sleep 0.05
  done
}

fv_run "cd '$INST' && $FV_BIN_DIR/fvnew; echo fvnew-rc=\$?"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
wait_cursor 2 3

fv_type "Hello world"
fv_wait_text ": Hello world"
# Overwrite mode is on at first; Ins inserts, Backspace takes the character before the cursor.
fv_keys Home Right IC
fv_type "XY"
fv_keys BSpace
fv_wait_text ": HXello world"
wait_cursor 4 3
# Del takes the character under the cursor and leaves the cursor there.
fv_keys End Left Left DC
fv_wait_text ": HXello word"
[ "$(fv_row 4)" = ": HXello word" ] || fv_fail "description row: $(fv_row 4)"
wait_cursor 12 3
fv_keys Enter

fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
# The default is the installation's folder relative to itself, not its host path.
fv_wait_re '^: \.\\$'
[ -z "$(fv_row 8)" ] || fv_fail "the default ran on to row 8: $(fv_row 8)"
fv_type "Q"
fv_wait_gone ".\\"
[ "$(fv_row 7)" = ": Q" ] || fv_fail "directory row: $(fv_row 7)"
[ -z "$(fv_row 8)" ] || fv_fail "the default stayed on row 8: $(fv_row 8)"
wait_cursor 3 6
[ "$(bells)" = 0 ] || fv_fail "$(bells) bells while typing"

# No drive Q is mapped: the message at the field, one bell, and a wait for a key.
fv_type ':\none'
fv_keys Enter
fv_wait_text ": Path Not Found - Press A Key"
deadline=$((SECONDS + 10))
until [ "$(bells)" -ge 1 ]; do
  [ "$SECONDS" -ge "$deadline" ] && fv_fail "no bell with the message"
  sleep 0.05
done
sleep 0.5
[ "$(fv_row 7)" = ": Path Not Found - Press A Key" ] || fv_fail "the message did not wait"
[ "$(bells)" = 1 ] || fv_fail "$(bells) bells with one message"
fv_keys x
fv_wait_gone "Path Not Found"
[ "$(fv_row 7)" = ":" ] || fv_fail "directory row after the message: $(fv_row 7)"
wait_cursor 2 6

# The field is asked again with no default; Esc gives the empty answer and fvnew ends.
fv_keys Escape
fv_wait_text "fvnew-rc=0"
fv_wait_prompt
fv_pass

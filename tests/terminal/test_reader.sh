#!/bin/bash
# A newcomer's session in a real terminal: fvconv turns a long text file into a document of
# the demo installation, fvstart (FOLV) lists and opens it, the reader pages, searches and
# follows a program link that runs a real shell command, and Esc gives the terminal back.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvconv fvstart fvread
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
mkdir -p "$FV_WORK/elsewhere"
# 4000 lines, 200 frames; one line holds the word searched for, on frame 118.
awk 'BEGIN { for (i = 1; i <= 4000; i++)
  if (i == 2345) printf "Line %d: here the Walrus sings\r\n", i;
  else printf "Line %d: an ordinary line of the long text\r\n", i }' >"$INST/BIGTEXT.TXT"

# --- fvconv ---------------------------------------------------------------------------
fv_run "cd '$INST' && stty -g >\$FV_WORK/tty0 && $FV_BIN_DIR/fvconv; echo fvconv-rc=\$?"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
[ "$(fv_row 1)" = "Folivane Conversion Program (ASCII file to hyperdocument)" ] ||
  fv_fail "title row: $(fv_row 1)"
fv_type "BIGTEXT.TXT"
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type "Big Text"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name)"
[ "$(fv_row 7)" = "Enter A NAME or DESCRIPTION for the Document" ] || fv_fail "row 7: $(fv_row 7)"
[ "$(fv_row 11)" = "Enter the PATH (Directory Name) where you want to put Document" ] ||
  fv_fail "row 11: $(fv_row 11)"
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "2 11" ] || fv_fail "cursor at $cx $cy, not after the colon of row 12"
fv_type "DOCS"
fv_keys Enter
fv_wait_text "Finished - Press A Key To Continue"
[ "$(fv_row 9)" = "                   Converting       : ${INST//\//\\}\\BIGTEXT.TXT" ] ||
  fv_fail "progress row: $(fv_row 9)"
[ "$(fv_row 11)" = "                   Writing Frame #  : 200" ] || fv_fail "progress row: $(fv_row 11)"
[ "$(fv_row 15)" = "                   Finished - Press A Key To Continue" ] ||
  fv_fail "finished row: $(fv_row 15)"
fv_keys Enter
fv_wait_text "fvconv-rc=0"
fv_wait_prompt
size=$(stat -c %s "$INST/DOCS/BIGTEXT.DOC")
[ "$size" = $((201 * 1630)) ] || fv_fail "frame file holds $size bytes"
fv_run "clear"
fv_wait_prompt

# --- fvstart and the reader: list, open, page, search, Esc -----------------------------
fv_run "cd '$FV_WORK/elsewhere' && FOLV='$INST' $FV_BIN_DIR/fvstart; echo fvstart-rc=\$?; \
stty -g >\$FV_WORK/tty1"
fv_wait_text "Documents Entered So Far"
fv_wait_text "4. Big Text"
fv_type "4"
fv_keys Enter
fv_wait_text "Line 1: an ordinary"
[ "$(fv_row 1)" = "Folivane Reader                                                       F1 = HELP" ] ||
  fv_fail "reader title: $(fv_row 1)"
[ "$(fv_row 3)" = "Line 1: an ordinary line of the long text" ] || fv_fail "frame 1: $(fv_row 3)"
fv_keys NPage
fv_wait_text "Line 21: an ordinary"
[ "$(fv_row 22)" = "Line 40: an ordinary line of the long text" ] || fv_fail "frame 2: $(fv_row 22)"
# A frame without links leaves the terminal's cursor after its text; Ctrl-PgUp, back at the
# start frame, brings it to the frame's first cell.
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "42 21" ] || fv_fail "cursor at $cx $cy, not after the text of frame 2"
fv_keys C-PPage
fv_wait_text "Line 1: an ordinary"
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "0 2" ] || fv_fail "cursor at $cx $cy after Ctrl-PgUp, not on row 3, column 1"
fv_keys NPage
fv_wait_text "Line 21: an ordinary"
fv_keys PPage
fv_wait_text "Line 1: an ordinary"
fv_keys PPage # the ring: frame 1 goes back to the last frame
fv_wait_text "Line 3981: an ordinary"
fv_keys NPage
fv_wait_text "Line 1: an ordinary"

fv_keys C-q f
fv_wait_text "Search For:"
fv_type "walrus"
fv_keys Enter
fv_wait_text "Line 2345: here the Walrus sings"
[ "$(fv_row 7)" = "Line 2345: here the Walrus sings" ] || fv_fail "found line on row $(fv_row 7)"
[ "$(fv_row 3)" = "Line 2341: an ordinary line of the long text" ] || fv_fail "frame 118"
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "20 6" ] || fv_fail "cursor at $cx $cy, not on the W of Walrus"

fv_keys Escape
fv_wait_text "fvstart-rc=0"
fv_wait_prompt
fv_wait_gone "Folivane Reader"
cmp -s "$FV_WORK/tty0" "$FV_WORK/tty1" || fv_fail "terminal modes not restored"
fv_run "clear"
fv_wait_prompt

# --- a program link of the demo runs a real command and the frame comes back ----------
fv_run "cd '$FV_WORK/elsewhere' && FOLV='$INST' $FV_BIN_DIR/fvstart; echo fvstart-rc=\$?"
fv_wait_text "3. Program Link Corner"
fv_type "3"
fv_keys Enter
fv_wait_text "Each of these links runs a harmless shell command"
fv_keys Enter # the first link, Show today's date, is highlighted at the start
fv_wait_text "Press A Key To Return To The Document"
fv_wait_re "[0-9]{2}:[0-9]{2}:[0-9]{2}" # the output of date
fv_wait_gone "Folivane Reader"
fv_keys Enter
fv_wait_text "Folivane Reader"
fv_wait_text "«Show today's date»"
fv_wait_gone "Press A Key To Return To The Document"
[ "$(fv_row 3)" = "Program Link Corner" ] || fv_fail "frame not redrawn: $(fv_row 3)"
fv_keys Escape
fv_wait_text "fvstart-rc=0"
fv_wait_prompt

fv_pass

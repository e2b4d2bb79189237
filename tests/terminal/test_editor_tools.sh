#!/bin/bash
# The editor's drawing, help and shell in a real terminal: fvnew draws a box with F3 and the
# cursor and corner keys, and fvread shows it in line-drawing glyphs; in fvedit F1 without a
# help document shows the reader's own error and comes back, F1 with one (made by fvconv)
# opens the editor help at frame 27 and Esc comes back to the same cursor position; Ctrl-F1
# runs a real shell, and after exit the text typed before it is still there; Ctrl-Q F finds a
# text in the last of 40001 frames, and an Esc typed during that search stops it at once; a
# COMSPEC that cannot start shows "DosError : 2" (Ctrl-F1) or "Dos Error: 2" (F1) and a key
# gives back the editing screen unchanged; "*" F2 and Right five times writes "*****"; Ctrl-K
# R reads a text file into the frame and Ctrl-K W writes a block of it back out.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvnew fvedit fvread fvconv
unset COMSPEC
INST=$FV_WORK/inst
mkdir -p "$INST/HELPSRC"
SEP80=$(printf '─%.0s' $(seq 80))
# The box the keys below draw from column 3 of frame row 2.
BOX1="  ┌───┐"
BOX2="  │   │"
BOX3="  └───┘"

body_row() { fv_row $(($1 + 2)) | sed 's/ *$//'; }
cursor_at() {
  local x y
  read -r x y <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
  [ "$((x + 1)) $((y + 1))" = "$1 $2" ] || fv_fail "cursor at $((x + 1)) $((y + 1)), not $1 $2"
}
expect_box() {
  [ "$(body_row 2)" = "$BOX1" ] || fv_fail "box row 1: $(body_row 2)"
  [ "$(body_row 3)" = "$BOX2" ] || fv_fail "box row 2: $(body_row 3)"
  [ "$(body_row 4)" = "$BOX3${1:-}" ] || fv_fail "box row 3: $(body_row 4)"
}

# --- fvnew: a single-line box drawn with F3 ----------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvnew; echo fvnew-rc=\$?"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
fv_type "Tool Box"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_type "Box below"
fv_keys Enter Right Right F3
fv_wait_text "(S)ingle or (D)ouble :"
fv_type "s"
fv_wait_text "DrawBox"
fv_keys Home Right Right Right PPage Down NPage Left Left Left End Up
fv_wait_text "$BOX3"
expect_box
cursor_at 3 4 # back on the top-left corner
fv_keys F3
fv_wait_gone "DrawBox"
fv_quit_editor fvnew

# --- fvread shows the box in line-drawing glyphs -------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvread 1.DOC; echo fvread-rc=\$?"
fv_wait_text "Box below"
expect_box
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvedit: F1 without fvhelp.doc (and no built or installed one: FV_HELP_DIR empty) ------
fv_run "cd '$INST' && FV_HELP_DIR= FV_PROMPT=child $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Tool Box"
fv_type "1"
fv_keys Enter
fv_wait_text "Box below"
fv_keys Down End
cursor_at 8 4
fv_keys F1
fv_wait_text "Error Opening Document - Press A Key"
fv_keys Enter
fv_wait_text "Box below"
expect_box
cursor_at 8 4
fv_quit_editor

# --- the help document: 30 frames by fvconv, frame 27 starts the editor's help ---------------
awk 'BEGIN { for (f = 1; f <= 30; f++) for (l = 1; l <= 20; l++)
  printf "Help frame %d, line %d\r\n", f, l }' >"$INST/HELPSRC/FVHELP.TXT"
fv_run "cd '$INST' && $FV_BIN_DIR/fvconv; echo fvconv-rc=\$?"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type "HELPSRC\\FVHELP.TXT"
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type "Editor Help"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name)"
fv_type "HELPSRC"
fv_keys Enter
fv_wait_text "Finished - Press A Key To Continue"
fv_keys Enter
fv_wait_text "fvconv-rc=0"
fv_wait_prompt
for ext in DOC LNK LOC; do
  cp "$INST/HELPSRC/FVHELP.$ext" "$INST/fvhelp.$ext" || fv_fail "fvconv made no FVHELP.$ext"
done
mv "$INST/fvhelp.DOC" "$INST/fvhelp.doc"
fv_run "clear"
fv_wait_prompt

# --- fvedit: F1 opens the help at frame 27; Ctrl-F1 runs a shell ---------------------------
fv_run "cd '$INST' && FV_PROMPT=child $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Tool Box"
fv_type "1"
fv_keys Enter
fv_wait_text "Box below"
fv_keys Down End
cursor_at 8 4
fv_keys F1
fv_wait_text "Help frame 27, line 1"
fv_wait_gone "Box below"
fv_keys Escape
fv_wait_text "Box below"
expect_box
[ "$(fv_row 2)" = "$SEP80" ] || fv_fail "separator: $(fv_row 2)"
[ "$(fv_row 1 | cut -c1-11)" = " Edit Mode " ] || fv_fail "status: $(fv_row 1)"
fv_wait_text "Frame: 1"
cursor_at 8 4

fv_keys Down Down End
fv_type " kept"
fv_wait_text "└───┘ kept"
fv_keys C-F1
fv_wait_text "child\$"
fv_run "echo in-shell-\$((6 * 7))"
fv_wait_text "in-shell-42"
fv_run "exit"
fv_wait_text "Box below"
expect_box " kept"
[ "$(fv_row 2)" = "$SEP80" ] || fv_fail "separator: $(fv_row 2)"
cursor_at 13 6
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvedit-rc=0"
fv_wait_prompt

fv_run "clear; $FV_BIN_DIR/fvread 1.DOC; echo fvread-rc=\$((40 + 2))"
fv_wait_text "Box below"
expect_box " kept"
fv_keys Escape
fv_wait_text "fvread-rc=42"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvedit: an interpreter that cannot start; the repeat mode ------------------------------
fv_run "cd '$INST' && COMSPEC=/nonexistent/command.com $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Tool Box"
fv_type "1"
fv_keys Enter
fv_wait_text "Box below"
fv_keys Down Down Down End
fv_type "!"
fv_wait_text "└───┘ kept!"
cursor_at 14 6
for k in C-F1 F1; do
  fv_keys "$k"
  if [ "$k" = C-F1 ]; then msg="DosError : 2"; else msg="Dos Error: 2"; fi
  fv_wait_text "$msg"
  [ "$(fv_row 1 | sed 's/ *$//')" = "$msg" ] || fv_fail "$k: $(fv_row 1)"
  fv_keys Enter
  fv_wait_re "^ Edit Mode"
  expect_box " kept!"
  [ "$(fv_row 2)" = "$SEP80" ] || fv_fail "$k separator: $(fv_row 2)"
  [ "$(fv_row 1 | cut -c1-21)" = " Edit Mode     Insert" ] || fv_fail "$k status: $(fv_row 1)"
  cursor_at 14 6
done
# "*" typed, F2 and Right five times: five more from the cursor on, the cursor five further.
fv_keys End Enter
fv_type "*"
fv_keys F2
fv_wait_text "Repeat"
[ "$(fv_row 1 | cut -c26-31)" = "Repeat" ] || fv_fail "repeat indicator: $(fv_row 1)"
fv_keys Right Right Right Right Right
fv_wait_text "******"
[ "$(body_row 5)" = "******" ] || fv_fail "repeat row: $(body_row 5)"
cursor_at 7 7
fv_keys F2
fv_wait_gone "Repeat"
# Ctrl-K R reads a text file in at the cursor row; a block of its three lines goes out
# through Ctrl-K W as CR LF lines.
printf 'imported one\r\nimported two\r\nimported three\r\n' >"$INST/HELPSRC/IMP.TXT"
fv_keys C-Home C-k r
fv_wait_text "Name of File to Import :"
fv_type "HELPSRC\\IMP.TXT"
fv_keys Enter
fv_wait_text "imported three"
for r in 1 2 3; do
  want=$(sed -n "${r}p" "$INST/HELPSRC/IMP.TXT" | tr -d '\r')
  [ "$(body_row $r)" = "$want" ] || fv_fail "imported row $r: $(body_row $r)"
done
[ "$(body_row 4)" = "Box below" ] || fv_fail "row 4 after the import: $(body_row 4)"
[ "$(body_row 8)" = "******" ] || fv_fail "row 8 after the import: $(body_row 8)"
cursor_at 1 3
fv_keys C-k b Down Down Down C-k k
fv_wait_text "Copy     Move     Write"
fv_type "w"
fv_wait_re "^ Edit Mode"
fv_keys C-k w
fv_wait_text "File Name :"
fv_type "HELPSRC\\OUT.TXT"
fv_keys Enter
fv_wait_re "^ Edit Mode"
cmp -s "$INST/HELPSRC/OUT.TXT" "$INST/HELPSRC/IMP.TXT" ||
  fv_fail "block file: $(od -c "$INST/HELPSRC/OUT.TXT" | head -5)"
fv_quit_editor

# --- fvedit: Ctrl-Q F finds a text; an Esc typed during a long search stops it -------------
# The text looked for is "z!": the filler holds its rarest byte in every line, forty times,
# so the search lasts many times the terminal's wait that tells a lone Esc from a key's
# sequence.
awk 'BEGIN { b = sprintf("%40s", ""); gsub(/ /, "!", b)
  for (i = 1; i <= 40000 * 20; i++) printf "filler line %d %s\r\n", (i - 1) % 20 + 1, b
  printf "the z! at last\r\n" }' >"$INST/HELPSRC/LONG.TXT"
fv_run "cd '$INST' && $FV_BIN_DIR/fvconv; echo fvconv-rc=\$?"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type "HELPSRC\\LONG.TXT"
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type "Long Search"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name)"
fv_type "HELPSRC"
fv_keys Enter
fv_wait_text "Finished - Press A Key To Continue" 60
fv_keys Enter
fv_wait_text "fvconv-rc=0"
fv_wait_prompt
fv_run "clear; $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "3. Long Search"
fv_type "3"
fv_keys Enter
fv_wait_text "filler line 20"
fv_keys C-q
fv_wait_re "^\\^Q"
fv_keys f
fv_wait_text "Search For:"
fv_type "z!"
# The Esc follows the Enter at once, long before the search could reach the last frame.
fv_keys Enter Escape
fv_wait_re "^ Edit Mode" 60
[ "$(fv_row 24 | cut -c1-12)" = "Frame: 1    " ] || fv_fail "not stopped: $(fv_row 24)"
[ "$(fv_row 3 | cut -c1-14)" = "filler line 1 " ] || fv_fail "frame 1: $(fv_row 3)"
cursor_at 1 3
# The same text again goes on from there and finds it in the last frame.
fv_keys C-q f
fv_wait_text "Search For: Z!"
fv_keys Enter
fv_wait_text "the z! at last" 60
[ "$(fv_row 24 | cut -c1-12)" = "Frame: 40001" ] || fv_fail "found in: $(fv_row 24)"
[ "$(fv_row 1 | cut -c60-68)" = "LastFrame" ] || fv_fail "status: $(fv_row 1)"
cursor_at 5 3
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvedit-rc=0"
fv_wait_prompt
fv_pass

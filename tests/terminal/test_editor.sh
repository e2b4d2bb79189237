#!/bin/bash
# The life of a document in a real terminal: fvnew creates it, text is typed, a word becomes a
# text link to a frame appended with Ctrl-Enter, F10 ends the session; fvread follows the
# link; fvedit makes a second link and deletes the first, and the reader follows only the
# second. On the way: the status line, the separator, the bottom row, Ins, the menu, and a
# character entered with Alt and digits.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvnew fvedit fvread
unset COMSPEC
INST=$FV_WORK/inst
mkdir -p "$INST"
SEP79=$(printf '─%.0s' $(seq 79))

status_row() { fv_row 1 | sed 's/ *$//'; }
cursor() { fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}'; }

# --- fvedit without a catalogue: its message stays on the terminal after it ends ---------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit0-rc=\$?"
fv_wait_text "fvedit0-rc=0"
fv_wait_text "Can't find DOCFILES.FV"
fv_screen | grep -q "^Choose a Document to Edit" || fv_fail "title gone after the end"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvnew: a description, the default directory, text, a link, a new frame, F5, quit --------
fv_run "cd '$INST' && stty -g >\$FV_WORK/tty0 && $FV_BIN_DIR/fvnew; echo fvnew-rc=\$?; stty -g >\$FV_WORK/tty1"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
[ "$(fv_row 1)" = "Create New Document" ] || fv_fail "title: $(fv_row 1)"
fv_type "Life Story"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
fv_keys Enter
fv_wait_text "Edit Mode"
[ "$(status_row)" = " Edit Mode     Insert                                      LastFrame" ] ||
  fv_fail "status: $(status_row)"
[ "$(fv_row 2)" = "$SEP79" ] || fv_fail "separator: $(fv_row 2)"
[ "$(fv_row 24)" = "Frame: 1          F1 Help · F4 Link · Ctrl-Enter New Frame           ESC = Menu" ] ||
  fv_fail "bottom row: $(fv_row 24)"
[ "$(cursor)" = "0 2" ] || fv_fail "cursor at $(cursor)"

fv_type "See the Intro here"
fv_wait_text "See the Intro here"
fv_keys Home Right Right Right Right Right Right Right Right
fv_keys F4
fv_wait_text "Establish Text Link (y/n) ?"
fv_type "y"
fv_wait_text "Mark Link - Press F4 To Finish"
fv_keys Right Right Right Right Right F4
fv_wait_text "F5 To Link From ◄Intro►"
[ "$(fv_row 3 | sed 's/ *$//')" = "See the ◄Intro► here" ] || fv_fail "frame row: $(fv_row 3)"

# Ctrl-Enter as xterm reports it with modifyOtherKeys: a new frame 2.
fv_hex 1b 5b 32 37 3b 35 3b 31 33 7e
fv_wait_text "Frame: 2"
fv_type "Second frame"
fv_keys F5
fv_wait_text "Link Established - Press A Key To Continue"
fv_keys Enter
fv_wait_text "Edit Mode"

# Ins switches the indicator off and on.
fv_keys IC
fv_wait_gone "Insert"
fv_keys IC
fv_wait_text "Insert"

# Esc opens the menu bar with File highlighted. Right eight times highlights Quit, Enter asks
# and n returns to the bar; s only highlights Search, Enter opens its pull-down; Esc closes
# the pull-down and then the menu.
reversed() { # ROW TEXT: the row shows TEXT, and only TEXT, in reverse video
  local deadline=$((SECONDS + 10))
  until case "$(fv_row_sgr "$1")" in *"[47m$2"[^A-Za-z]*) true ;; *) false ;; esac &&
    [ "$(fv_row_sgr "$1" | grep -o '\[47m' | wc -l)" = 1 ]; do
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "row $1 does not show $2 reversed: $(fv_row_sgr "$1" | cat -v)"
    sleep 0.05
  done
}
fv_keys Escape
fv_wait_text " File  Mode  Block  Links  Index  Search  Delete  Other  Quit"
reversed 1 File
fv_keys Right Right Right Right Right Right Right Right
reversed 1 Quit
fv_keys Enter
fv_wait_text "Quit Editing (y/n) ?"
fv_type "n"
fv_wait_text " File  Mode  Block  Links  Index  Search  Delete  Other  Quit"
reversed 1 Quit
fv_keys s
reversed 1 Search
case "$(fv_row 4)" in *"│"*) fv_fail "a pull-down opened on s: $(fv_row 4)" ;; esac
fv_keys Enter
fv_wait_text "│ Index        Ctrl-F10 │"
# The box's left edge in column 34, beside the frame's text.
[ "$(fv_row 3 | sed 's/ *$//')" = "Second frame$(printf '%21s' '')┌───────────────────────┐" ] ||
  fv_fail "search box top: $(fv_row 3)"
[ "$(fv_row 5 | sed 's/ *$//')" = "$(printf '%33s' '')│ Document     Ctrl-Q F │" ] || fv_fail "search box: $(fv_row 5)"
reversed 4 " Index        Ctrl-F10 "
fv_keys Escape
fv_wait_gone "│ Index        Ctrl-F10 │"
reversed 1 Search
fv_keys Escape
fv_wait_text "Edit Mode"
[ "$(fv_row 24)" = "Frame: 2          F1 Help · F4 Link · Ctrl-Enter New Frame           ESC = Menu" ] ||
  fv_fail "bottom row after the menu: $(fv_row 24)"

# Alt with 1 and 3 enters character 13, which is typed, not taken as Enter.
fv_keys End M-1 M-3 x
fv_wait_text "Second frame♪x"
fv_keys BSpace BSpace

fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvnew-rc=0"
fv_wait_prompt
cmp -s "$FV_WORK/tty0" "$FV_WORK/tty1" || fv_fail "terminal modes not restored"

lnk=$(od -An -tx1 "$INST/1.LNK" | tr -d ' \n')
[ "$lnk" = "230d0a314011496e74726f7c320d0a" ] || fv_fail "link file: $lnk"
loc=$(od -An -tx1 "$INST/1.LOC" | tr -d ' \n')
[ "$loc" = "000000000300000000000000" ] || fv_fail "location file: $loc"
fv_run "clear"
fv_wait_prompt

# --- fvread follows the link ----------------------------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvread; echo fvread-rc=\$?"
fv_wait_text "1. Life Story"
fv_type "1"
fv_keys Enter
fv_wait_text "See the ◄Intro► here"
fv_keys Enter
fv_wait_text "Second frame"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvedit: a second link to a new frame 3, the first deleted -------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "Choose a Document to Edit"
fv_wait_text "1. Life Story"
fv_type "1"
fv_keys Enter
fv_wait_text "See the ◄Intro► here"
fv_keys End Left Left Left Left
fv_keys F4
fv_wait_text "Establish Text Link (y/n) ?"
fv_type "y"
fv_keys Right Right Right Right F4
fv_wait_text "F5 To Link From ◄here►"
fv_keys C-j # Ctrl-J is Ctrl-Enter on every terminal
fv_wait_text "Frame: 3"
fv_type "Third frame"
fv_keys F5
fv_wait_text "Link Established - Press A Key To Continue"
fv_keys Enter
fv_keys C-PPage
fv_wait_text "See the ◄Intro► ◄here►"
fv_keys Home Right Right Right Right Right Right Right Right F9
fv_wait_text "Delete Link (y/n) ?"
fv_type "y"
fv_wait_text "See the Intro ◄here►"
# Ctrl-F9 asks about the index; n goes back. Alt-F8 opens the document's form; Esc in its
# first field leaves it unchanged.
fv_keys C-F9
fv_wait_text "Add To Index (y/n) ?"
fv_type "n"
fv_wait_text "Edit Mode"
fv_keys M-F8
fv_wait_text "Description : "
fv_keys Escape
fv_wait_gone "Description : "
fv_wait_text "See the Intro ◄here►"
[ "$(fv_row 24)" = "Frame: 1          F1 Help · F4 Link · Ctrl-Enter New Frame           ESC = Menu" ] ||
  fv_fail "bottom row after the form: $(fv_row 24)"
fv_quit_editor

# --- the reader follows only the second link -------------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvread 1.DOC; echo fvread-rc=\$?"
fv_wait_text "See the Intro ◄here►"
fv_keys Enter
fv_wait_text "Third frame"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
grep -q $'\x11Intro' "$INST/1.LNK" && fv_fail "the deleted link is still in the link file"

fv_pass

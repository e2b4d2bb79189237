#!/bin/bash
# The reader's conveniences in a real terminal: a program link's output kept on the screen
# until a key, then the frame back with the link highlighted; g, G, Home, the frame map, the
# next index line of a term with ",", and q that ends the reader at once.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvread
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"

TITLE="Folivane Reader                                                       F1 = HELP"
PAUSE="Press A Key To Return To The Document"
ESC=$'\e'

row_is() {
  [ "$(fv_row "$1")" = "$2" ] || fv_fail "row $1: '$(fv_row "$1")', not '$2'"
}
# highlighted ROW BEFORE TEXT: exactly TEXT of the row is in reverse colours right after BEFORE.
highlighted() {
  local sgr
  sgr=$(fv_row_sgr "$1")
  case "$sgr" in
    *"$2${ESC}[30m${ESC}[47m$3${ESC}["*) ;;
    *) fv_fail "row $1 does not show $3 highlighted after $2: $(printf '%q' "$sgr")" ;;
  esac
}
frame_is() { fv_wait_re "Frame $1 of $2"; }

# --- a program link: its output stays with the pause line until a key -----------------
fv_run "cd '$INST' && FV_PROMPT=child $FV_BIN_DIR/fvread DOCS/PROGRAMS.DOC; echo fvread-rc=\$?"
fv_wait_text "Each of these links runs a harmless shell command"
highlighted 9 "  «" "Show today's date"
fv_keys Enter
fv_wait_text "$PAUSE"
fv_wait_re "[0-9]{2}:[0-9]{2}:[0-9]{2}" # the output of date, on the shell's own screen
fv_wait_gone "Folivane Reader"
# The pause line comes after the output, at the start of a line of its own.
fv_screen | grep -qx "$PAUSE" || fv_fail "the pause is not on a line of its own"
sleep 0.3
fv_screen | grep -q "Each of these links" && fv_fail "the frame came back before a key"
fv_type "x"
fv_wait_text "Each of these links runs a harmless shell command"
row_is 1 "$TITLE"
fv_wait_gone "$PAUSE"
highlighted 9 "  «" "Show today's date"
# The key that ended the pause did nothing more: still frame 1.
frame_is 1 2

# A command that reads the terminal itself gets its line; the pause still waits after it, and
# an arrow key (an escape sequence) ends it without reaching the reader as keys.
fv_keys Tab
highlighted 10 "  «" "Say hello"
fv_keys Enter
fv_wait_text "Hello from a program link"
fv_wait_text "$PAUSE"
fv_keys Down
fv_wait_text "Each of these links runs a harmless shell command"
highlighted 10 "  «" "Say hello"
frame_is 1 2

# --- q ends the reader at once ---------------------------------------------------------
fv_type "q"
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- a program that reads the terminal itself, and one ended by Ctrl-C -------------------
fv_need fvdoc
mkdir -p "$FV_WORK/own"
cat >"$FV_WORK/own/own.fvs" <<'SRC'
@description Own Programs
@frame 1
Own programs
  {Ask a name|!printf 'Name? '; read name; echo "got-$name"}
  {Wait long|!echo waiting-now; sleep 60; echo never-here}
SRC
"$FV_BIN_DIR/fvdoc" compile "$FV_WORK/own/own.fvs" -o "$FV_WORK/own" --name OWN >/dev/null ||
  fv_fail "fvdoc compile failed"
fv_run "cd '$FV_WORK/own' && $FV_BIN_DIR/fvread OWN.DOC; echo fvread-rc=\$?"
fv_wait_text "Own programs"
fv_keys Enter
fv_wait_text "Name?"
fv_type "robin"
fv_keys Enter
fv_wait_text "got-robin"
fv_wait_text "$PAUSE"
sleep 0.3
fv_screen | grep -q "Own programs" && fv_fail "the frame came back before a key"
fv_type " "
fv_wait_text "Own programs"
highlighted 4 "  «" "Ask a name"
frame_is 1 1
# Ctrl-C ends the program, not the reader; what it printed waits for a key all the same.
fv_keys Tab
highlighted 5 "  «" "Wait long"
fv_keys Enter
fv_wait_text "waiting-now"
fv_keys C-c
fv_wait_text "$PAUSE"
fv_screen | grep -q "never-here" && fv_fail "the program was not stopped"
# Ctrl-C at the pause is a key like any other.
fv_keys C-c
fv_wait_text "Own programs"
highlighted 5 "  «" "Wait long"
fv_type "q"
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- SIGTERM at the pause ends the reader at once; the next key typed is the shell's -------
fv_run "cd '$FV_WORK/own' && $FV_BIN_DIR/fvread OWN.DOC; echo fvread-rc=\$?"
fv_wait_text "Own programs"
fv_keys Enter
fv_wait_text "Name?"
fv_type "wren"
fv_keys Enter
fv_wait_text "$PAUSE"
reader=$(ps -o pid= --ppid "$(fv_pane_pid)" | tr -d ' ')
[ -n "$reader" ] || fv_fail "no reader process under the shell"
kill -TERM "$reader"
fv_wait_text "fvread-rc=143"
fv_wait_prompt
fv_run "echo typed-\$((2 + 3))"
fv_wait_text "typed-5"
fv_run "clear"
fv_wait_prompt

# --- g, G, Home and the frame map on the tour ------------------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo fvread-rc=\$?"
fv_wait_text "Welcome to Folivane"
fv_type "g"
fv_wait_text "Go To Frame :"
fv_type "3"
fv_keys Enter
fv_wait_text "Searching the text"
row_is 1 "$TITLE"
frame_is 3 5
fv_type "g"
fv_wait_text "Go To Frame :"
fv_type "9"
fv_keys Enter
fv_wait_text "Document Has 5 Frames - Press A Key"
fv_keys Enter
fv_wait_gone "Document Has 5 Frames"
row_is 3 "Searching the text"
fv_type "G"
fv_wait_text "History and other keys"
frame_is 5 5
fv_keys Home
fv_wait_text "Welcome to Folivane"
frame_is 1 5

fv_type "m"
fv_wait_text "Frame Map - Enter Opens A Frame, Esc Returns"
row_is 3 "     1  Welcome to Folivane"
row_is 5 "     3  Searching the text"
case "$(fv_row_sgr 3)" in *"[47m"*"1  Welcome"*) ;; *) fv_fail "first map row not selected: $(fv_row_sgr 3 | od -c | head -3)" ;; esac
fv_keys Down Down Down
fv_keys Enter
fv_wait_text "The index"
row_is 1 "$TITLE"
frame_is 4 5

# --- "," goes on to the next index line of the term ---------------------------------------
fv_type "i"
fv_wait_text "Search Index For:"
fv_type "lantern"
fv_keys Enter
fv_wait_text "Searching the text"
frame_is 3 5
fv_type ","
fv_wait_text "History and other keys"
frame_is 5 5
# The term is offered again, selected: a letter typed takes its place.
fv_type "i"
fv_wait_text "Search Index For: LANTERN"
case "$(fv_row_sgr 1)" in *"[47mLANTERN"*) ;; *) fv_fail "the term is not offered selected" ;; esac
fv_type "w"
fv_wait_re "^Search Index For: w *$"
fv_keys Enter
fv_wait_text "Welcome to Folivane"

fv_type "q"
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_pass

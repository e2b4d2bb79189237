#!/bin/bash
# The reader's key map in a real terminal, on the demo tour: Shift-Tab, Ctrl-PgUp, Alt-F2,
# Ctrl-F2, Alt-F10, Ctrl-F10, F1 and Ctrl-F1 as tmux sends them, with the rows, highlighted
# cells and cursor each one leaves behind.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvread
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"

TITLE="Folivane Reader                                                       F1 = HELP"
ESC=$'\e'

# cursor_at COL ROW: the terminal cursor stands there (1-based).
cursor_at() {
  local x y
  read -r x y <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
  [ "$((x + 1)) $((y + 1))" = "$1 $2" ] || fv_fail "cursor at $((x + 1)) $((y + 1)), not $1 $2"
}
cursor_hidden() {
  [ "$(fv_tmux display-message -p -t fv '#{cursor_flag}')" = 0 ] || fv_fail "cursor shown"
}
# highlighted ROW BEFORE TEXT: exactly TEXT of the row is in reverse colours (black on light
# grey), right after the plain BEFORE, and the colours change again right after it.
highlighted() {
  local sgr
  sgr=$(fv_row_sgr "$1")
  case "$sgr" in
    *"$2${ESC}[30m${ESC}[47m$3${ESC}["*) ;;
    *) fv_fail "row $1 does not show $3 highlighted after $2: $(printf '%q' "$sgr")" ;;
  esac
}
not_highlighted() {
  case "$(fv_row_sgr "$1")" in
    *"[47m"*) fv_fail "row $1 has a highlight" ;;
  esac
}
row_is() {
  [ "$(fv_row "$1")" = "$2" ] || fv_fail "row $1: '$(fv_row "$1")', not '$2'"
}

fv_run "cd '$INST' && FV_PROMPT=child $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo fvread-rc=\$?"
fv_wait_text "Welcome to Folivane"
row_is 1 "$TITLE"
highlighted 15 "◄" "How links work"
cursor_at 15 15

# Shift-Tab from the first link wraps back to the last one, a document link on row 20.
fv_keys BTab
fv_wait_text "F1 shows" # the frame is still there
highlighted 20 "≡" "Program Link Corner"
not_highlighted 15
cursor_at 41 20

# Ctrl-PgUp from another frame comes back to the start frame with its first link.
fv_keys NPage
fv_wait_text "There are three kinds of links"
fv_keys C-PPage
fv_wait_text "Welcome to Folivane"
highlighted 15 "◄" "How links work"
cursor_at 15 15

# Alt-F2 lists the followed link; Esc gives the frame back with its highlight.
fv_keys Enter
fv_wait_text "There are three kinds of links"
highlighted 8 "◄" "A text link"
fv_keys M-F2
fv_wait_gone "There are three kinds of links"
row_is 3 "◄How links work"
row_is 4 ""
case "$(fv_row_sgr 3)" in *"[47m◄How links work"*) ;; *) fv_fail "history entry not selected" ;; esac
fv_keys Escape
fv_wait_text "There are three kinds of links"
highlighted 8 "◄" "A text link"
cursor_at 4 8
row_is 1 "$TITLE"

# Ctrl-F2 lists the frame's link lines with the cursor hidden, then the short title.
fv_keys C-F2
fv_wait_text "Links:Frame 2"
row_is 1 "Links:Frame 2"
row_is 3 "2@◄A text link|3"
cursor_hidden
fv_keys Enter
fv_wait_text "There are three kinds of links"
row_is 1 "Folivane Reader"
cursor_at 4 8

# Alt-F10: the whole index with its last line selected; Up Up Enter jumps to SHELL:5.
fv_keys M-F10
fv_wait_text "WELCOME:1"
row_is 3 "DOCUMENT LINKS:2"
row_is 14 "WELCOME:1"
case "$(fv_row_sgr 14)" in *"[47mWELCOME:1"*) ;; *) fv_fail "last index line not selected" ;; esac
cursor_at 1 14
fv_keys Up Up
fv_wait_re "SHELL:5"
case "$(fv_row_sgr 12)" in *"[47mSHELL:5"*) ;; *) fv_fail "SHELL:5 not selected" ;; esac
fv_keys Enter
fv_wait_text "History and other keys"
row_is 1 "$TITLE"
highlighted 14 "◄" "Back to the start"
cursor_at 2 14

# Ctrl-F10 asks for a term; the first index line holding it names the frame.
fv_keys C-F10
fv_wait_text "Search Index For:"
cursor_at 19 1
fv_type "lantern"
fv_keys Enter
fv_wait_text "Searching the text"
row_is 1 "Folivane Reader"
not_highlighted 12
cursor_at 1 3

# F1 runs a second reader on the help document; Esc there comes back to this frame.
fv_keys F1
fv_wait_text "Folivane Reader Help"
fv_keys Escape
fv_wait_text "Try it: search for" # the help has a "Searching the text" link of its own
row_is 1 "$TITLE"
cursor_at 1 3

# Ctrl-F1 gives a shell; exit brings the frame back.
fv_keys C-F1
fv_wait_text "child\$"
fv_run "echo in-shell-\$((6 * 7))"
fv_wait_text "in-shell-42"
fv_run "exit"
fv_wait_text "Searching the text"
row_is 1 "$TITLE"
row_is 2 "$(printf '─%.0s' $(seq 80))"
cursor_at 1 3

fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_any_file "$INST"/history.* "$INST"/links.* && fv_fail "state files left behind"
fv_pass

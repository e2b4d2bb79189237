#!/bin/bash
# Index terms with the real programs in a real terminal: fvedit adds terms with Ctrl-F9 and
# the Index menu on three frames, refuses the index search while they are pending and finds
# no index file for the list; after the session fvread's Ctrl-F10 finds a term and its Alt-F10
# lists them all; a second fvedit session searches the index, adds one more term, and the
# session end merges it into the file; a third scrolls a 30-line list down and back up, the
# rows deleted at the top and inserted again by the terminal itself.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv fvedit fvread
INST=$FV_WORK/inst
mkdir -p "$INST/DOCS"
# Three frames of 20 lines.
awk 'BEGIN { for (i = 1; i <= 60; i++) printf "Topic line %d\r\n", i }' >"$INST/TOPICS.TXT"
NDX=$INST/DOCS/TOPICS.NDX

row_is() { [ "$(fv_row "$1" | sed 's/ *$//')" = "$2" ] || fv_fail "row $1: $(fv_row "$1")"; }
cursor_at() {
  local x y
  read -r x y <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
  [ "$((x + 1)) $((y + 1))" = "$1 $2" ] || fv_fail "cursor at $((x + 1)) $((y + 1)), not $1 $2"
}
selected_is() { # ROW TEXT: the row shows TEXT in reverse video (polled, as the screen settles)
  local deadline=$((SECONDS + 10))
  until case "$(fv_row_sgr "$1")" in *"[47m$2"*) true ;; *) false ;; esac; do
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "row $1 does not show $2 selected: $(fv_row_sgr "$1")"
    sleep 0.05
  done
}
index_is() {
  local want
  want=$(printf '%s\r\n' "$@")
  [ "$(cat "$NDX")" = "$want" ] || fv_fail "index file: $(od -c "$NDX" | head -5)"
}
edit() {
  fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvedit; echo edit-rc=\$((40 + 2))"
  fv_wait_text "1. Topics"
  fv_type "1"
  fv_keys Enter
  fv_wait_text "Topic line 1"
  fv_wait_text "ESC = Menu"
}
quit_editor() {
  fv_keys F10
  fv_wait_text "Quit Editing (y/n) ?"
  fv_type "y"
  fv_wait_text "edit-rc=42"
  fv_wait_prompt
}
add_term() { # TERM, after the question or the menu entry
  fv_wait_text "Enter Index Term :"
  fv_type "$1"
  fv_keys Enter
  fv_wait_text "Index Updated - Press A Key To Continue"
  fv_keys Enter
  fv_wait_text "Edit Mode"
}

fv_run "cd '$INST' && $FV_BIN_DIR/fvconv; echo conv-rc=\$((40 + 2))"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type "TOPICS.TXT"
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type "Topics"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name)"
fv_type "DOCS"
fv_keys Enter
fv_wait_text "Finished - Press A Key To Continue"
fv_keys Enter
fv_wait_text "conv-rc=42"
fv_wait_prompt

# --- fvedit: three terms, the search refused, no index file to list yet ---------------------
edit
fv_keys C-F9
fv_wait_text "Add To Index (y/n) ?"
fv_type "y"
add_term "zebra"
fv_keys NPage
fv_wait_text "Topic line 21"
fv_keys C-F9
fv_wait_text "Add To Index (y/n) ?"
fv_type "y"
add_term "Apple"
fv_keys NPage
fv_wait_text "Topic line 41"
fv_keys Escape
fv_wait_text "Index  Search"
fv_type "i"
fv_keys Enter
fv_wait_text "Add To"
fv_keys Enter
add_term "mango"
fv_keys C-F10
fv_wait_text "Index Is Being Updated, Cannot Search - Press A Key"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_keys M-F10
fv_wait_text "No Index File In Use - Press A Key To Continue"
fv_keys Enter
fv_wait_text "Edit Mode"
row_is 3 "Topic line 41"
[ -e "$NDX" ] && fv_fail "the index file was written before the session ended"
quit_editor
index_is "APPLE:2" "MANGO:3" "ZEBRA:1"
[ -e "$INST/DOCS/doc.idx" ] && fv_fail "doc.idx left behind"

# --- fvread: Ctrl-F10 finds a term, Alt-F10 lists the index ---------------------------------
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvread; echo read-rc=\$((40 + 2))"
fv_wait_text "1. Topics"
fv_type "1"
fv_keys Enter
fv_wait_text "Topic line 1"
fv_keys C-F10
fv_wait_text "Search Index For:"
fv_type "mango"
fv_keys Enter
fv_wait_text "Topic line 41"
fv_keys M-F10
fv_wait_text "ZEBRA:1"
row_is 3 "APPLE:2"
row_is 4 "MANGO:3"
row_is 5 "ZEBRA:1"
row_is 6 ""
case "$(fv_row_sgr 5)" in *"[47mZEBRA:1"*) ;; *) fv_fail "the last index line is not selected" ;; esac
fv_keys Up Up
fv_wait_re "APPLE:2"
case "$(fv_row_sgr 3)" in *"[47mAPPLE:2"*) ;; *) fv_fail "APPLE:2 not selected" ;; esac
fv_keys Enter
fv_wait_text "Topic line 21"
fv_keys Escape
fv_wait_text "read-rc=42"
fv_wait_prompt

# --- fvedit again: the index search, the list, one more term merged --------------------------
edit
fv_keys C-F10
fv_wait_text "Search Index For:"
fv_type "zeb"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_keys C-F10
fv_wait_text "Search Index For: ZEB"
fv_type "a" # a typed character replaces the text shown
fv_keys Enter
fv_wait_text "Topic line 21"
row_is 24 "Frame: 2          F1 Help · F4 Link · Ctrl-Enter New Frame           ESC = Menu"
cursor_at 1 3
fv_keys M-F10
fv_wait_text "ZEBRA:1"
case "$(fv_row_sgr 5)" in *"[47mZEBRA:1"*) ;; *) fv_fail "the list's last line is not selected" ;; esac
fv_keys Up Enter
fv_wait_text "Topic line 41"
row_is 24 "Frame: 3          F1 Help · F4 Link · Ctrl-Enter New Frame           ESC = Menu"
fv_keys C-F9
fv_wait_text "Add To Index (y/n) ?"
fv_type "y"
add_term "Lime"
quit_editor
index_is "APPLE:2" "LIME:3" "MANGO:3" "ZEBRA:1"
[ -e "$INST/DOCS/doc.idx" ] && fv_fail "doc.idx left behind"

# --- fvedit: a list longer than the window scrolls down and back up ----------------------------
awk 'BEGIN { for (i = 1; i <= 30; i++) printf "TERM%02d:%d\r\n", i, i % 3 + 1 }' >"$NDX"
edit
fv_keys M-F10
selected_is 22 "TERM20:3"
row_is 3 "TERM01:2"
row_is 23 ""
fv_keys Down
selected_is 22 "TERM21:1"
row_is 3 "TERM02:3"
row_is 21 "TERM20:3"
for _ in $(seq 19); do fv_keys Up; done
selected_is 3 "TERM02:3"
fv_keys Up
selected_is 3 "TERM01:2"
row_is 4 "TERM02:3"
row_is 22 "TERM20:3"
row_is 23 ""
fv_keys Escape
fv_wait_text "Topic line 1"
row_is 3 "Topic line 1"
row_is 22 "Topic line 20"
cursor_at 1 3
quit_editor
fv_pass

#!/bin/bash
# The reader's additions in a real terminal, on the demo: the row below the frame for each
# kind of link and for a frame without links, the letter keys, the found text highlighted,
# Backspace and a second chance in the catalogue list, Ctrl-L, fvconv run from a script
# on three files without a question; then a real Esc in the search prompts ends only the
# prompt, and one typed during a long text search stops it.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvread fvconv
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
TITLE="Folivane Reader                                                       F1 = HELP"
ESC=$'\e'

row_is() {
  [ "$(fv_row "$1")" = "$2" ] || fv_fail "row $1: '$(fv_row "$1")', not '$2'"
}
wait_row() {  # wait_row N TEXT: until row N reads TEXT
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(fv_row "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fv_fail "row $1: '$(fv_row "$1")', not '$2'"
}

# --- the catalogue list: a number that names nothing, Backspace -----------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvread; echo fvread-rc=\$?"
fv_wait_text "Documents Entered So Far"
fv_type "9"
fv_keys Enter
fv_wait_text "Select : 9  No Such Document"
fv_type "23"
fv_keys BSpace BSpace
wait_row 7 "Select :"
fv_type "3"
fv_keys BSpace
fv_type "1"
wait_row 7 "Select : 1"
fv_keys Enter
fv_wait_text "Welcome to Folivane"

# --- the row below the frame ---------------------------------------------------------------
wait_row 24 "Welcome to Folivane  Frame 1 of 5   → frame 2"
fv_keys Tab Tab Tab Tab
wait_row 24 "Welcome to Folivane  Frame 1 of 5   runs: date"
fv_keys Tab
wait_row 24 "Welcome to Folivane  Frame 1 of 5   opens: The Lighthouse Keeper"
# Space and b page like PgDn and PgUp; frame 4 ends with links, frame 5 too: use the header.
fv_keys Space
wait_row 24 "Welcome to Folivane  Frame 2 of 5   → frame 3"
fv_keys b
wait_row 24 "Welcome to Folivane  Frame 1 of 5   → frame 2"

# --- letter keys -----------------------------------------------------------------------------
fv_keys Enter # How links work, frame 2
fv_wait_text "There are three kinds of links"
fv_keys h
fv_wait_gone "There are three kinds of links"
row_is 1 "Links followed in this document"
row_is 3 "How links work → frame 2"
fv_keys Escape
fv_wait_text "There are three kinds of links"
fv_keys l
fv_wait_text "Links Of Frame 2 - Press A Key"
row_is 3 "A text link → frame 3"
fv_keys x
fv_wait_text "There are three kinds of links"
fv_keys I
fv_wait_text "WELCOME ... frame 1"
fv_keys Escape
fv_wait_text "There are three kinds of links"
fv_keys i
fv_wait_text "Search Index For:"
fv_type "shell"
fv_keys Enter
fv_wait_text "History and other keys"
wait_row 24 "Welcome to Folivane  Frame 5 of 5"
fv_keys Home
fv_wait_text "A document is a ring of frames"
fv_keys '?'
fv_wait_text "Folivane Reader Help"
fv_keys Escape
fv_wait_text "A document is a ring of frames"
fv_keys '!'
fv_wait_prompt
fv_run "exit"
fv_wait_text "A document is a ring of frames"
row_is 1 "$TITLE"

# --- the text search: / and n, the text found in reverse until the next key -----------------
fv_keys /
fv_wait_text "Search For:"
fv_type "lantern"
fv_keys Enter
fv_wait_text "Try it: search for  lantern"
case "$(fv_row_sgr 10)" in
  *"${ESC}[30m${ESC}[47mlantern${ESC}["*) ;;
  *) fv_fail "lantern not highlighted: $(fv_row_sgr 10 | cat -v)" ;;
esac
wait_row 24 "Welcome to Folivane  Frame 3 of 5"
fv_keys n
fv_wait_text "The keeper's lantern is mentioned here too"
case "$(fv_row_sgr 12)" in
  *"${ESC}[30m${ESC}[47mlantern${ESC}["*) ;;
  *) fv_fail "lantern on frame 5 not highlighted: $(fv_row_sgr 12 | cat -v)" ;;
esac
fv_keys Right # any key takes the highlight away
sleep 0.2
case "$(fv_row_sgr 12)" in *"[47mlantern"*) fv_fail "highlight stayed" ;; esac

# --- Ctrl-L paints junk away ------------------------------------------------------------------
fv_tmux send-keys -t fv -l ""
printf 'JUNK-FROM-OUTSIDE' >"$(fv_tmux display-message -p -t fv '#{pane_tty}')"
fv_wait_text "JUNK-FROM-OUTSIDE"
fv_keys C-l
fv_wait_gone "JUNK-FROM-OUTSIDE"
row_is 1 "$TITLE"

# --- q ends at once, from a linked document too -------------------------------------------------
fv_keys Home
fv_wait_text "A document is a ring of frames"
fv_keys Tab Tab Tab Tab Tab Enter # into the story
fv_wait_text "On a rock at the edge of the chart"
fv_keys q
fv_wait_text "fvread-rc=0"
fv_wait_prompt

# --- fvconv from a script: three files, no questions, progress on standard error -------------
for n in 1 2 3; do
  awk -v n=$n 'BEGIN { for (i = 1; i <= 30 * n; i++) printf "Part %d line %d\r\n", n, i }' \
    >"$INST/PART$n.TXT"
done
# Standard output to a file, as in a script: nothing may be asked and nothing drawn.
fv_run "clear; for n in 1 2 3; do $FV_BIN_DIR/fvconv PART\$n.TXT DOCS \"Part \$n\" </dev/null \
>>\$FV_WORK/out 2>>\$FV_WORK/progress; echo conv-\$n=\$?; done; echo all-\$((1 + 1))"
fv_wait_text "all-2"
for n in 1 2 3; do fv_wait_text "conv-$n=0"; done
[ -s "$FV_WORK/out" ] && fv_fail "fvconv wrote on standard output: $(cat -v "$FV_WORK/out")"
frames=$(grep "^Frames Written" "$FV_WORK/progress" | awk '{print $NF}' | tr '\n' ' ')
[ "$frames" = "2 3 5 " ] || fv_fail "progress: $(cat "$FV_WORK/progress")"
[ "$(stat -c %s "$INST/DOCS/PART3.DOC")" = $((6 * 1630)) ] || fv_fail "PART3.DOC size"
fv_run "clear; $FV_BIN_DIR/fvread"
fv_wait_text "6. Part 3"
fv_keys Escape
fv_wait_prompt

# --- Esc in the prompts and during a long text search ---------------------------------------
# "z!" is looked for: the filler holds its rarest byte forty times in every line, so the search
# through 40001 frames lasts many times the wait that tells a lone Esc from a key's sequence.
awk 'BEGIN { b = sprintf("%40s", ""); gsub(/ /, "!", b)
  for (i = 1; i <= 40000 * 20; i++) printf "filler line %d %s\r\n", (i - 1) % 20 + 1, b
  printf "the z! at last\r\n" }' >"$INST/LONG.TXT"
fv_run "clear; $FV_BIN_DIR/fvconv LONG.TXT DOCS 'Long Search' </dev/null >/dev/null \
2>\$FV_WORK/long-err; echo long-conv=\$?"
fv_wait_re "long-conv=[0-9]" 120
[ "$(fv_row 1)" = "long-conv=0" ] || fv_fail "fvconv: $(cat "$FV_WORK/long-err")"
fv_run "clear; $FV_BIN_DIR/fvread DOCS/LONG.DOC; echo long-read=\$?"
fv_wait_text "filler line 20"
wait_row 24 "LONG.DOC  Frame 1 of 40001"
fv_keys C-q f
fv_wait_text "Search For:"
fv_keys Escape
wait_row 1 "$TITLE"
fv_keys C-F10
fv_wait_text "Search Index For:"
fv_keys Escape
wait_row 1 "$TITLE"
fv_keys C-q f
fv_wait_text "Search For:"
fv_type "z!"
# The Esc follows the Enter at once, long before the search could reach the last frame.
fv_keys Enter Escape
wait_row 1 "$TITLE"
wait_row 24 "LONG.DOC  Frame 1 of 40001"
case "$(fv_row 3)" in "filler line 1 "*) ;; *) fv_fail "frame 1 not kept: $(fv_row 3)" ;; esac
# The same text again goes on from where it stopped and finds it in the last frame.
fv_keys C-q f
fv_wait_text "Search For: Z!"
fv_keys Enter
fv_wait_text "the z! at last" 60
wait_row 24 "LONG.DOC  Frame 40001 of 40001"
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "4 2" ] || fv_fail "cursor at $cx $cy, not on the z of z!"
fv_keys Escape
fv_wait_text "long-read=0"
fv_wait_prompt
fv_pass

#!/bin/bash
# S, the search of every document, in a real terminal on the demo: the list of finds agrees
# with fvdoc grep, Enter reads a find with its text in reverse, Esc goes back to the list and
# Esc again to the frame read before; then a real Esc typed while a long search fills the
# list stops it and keeps the find it had.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvread fvconv fvdoc
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
TITLE="Folivane Reader                                                       F1 = HELP"
ESC=$'\e'

wait_row() { # wait_row N TEXT: until row N reads TEXT
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(fv_row "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fv_fail "row $1: '$(fv_row "$1")', not '$2'"
}
# search_all TERM: the reader just started opens document 1 and its "S" prompt gets TERM.
search_all() {
  fv_wait_text "Documents Entered So Far"
  fv_type "1"
  fv_keys Enter
  fv_wait_text "Welcome to Folivane"
  fv_type "S"
  wait_row 1 "Search All Documents For :"
  fv_type "$1"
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

finds=$(cd "$INST" && LANG=C.UTF-8 "$FV_BIN_DIR/fvdoc" grep lighthouse | wc -l)
[ "$finds" -ge 3 ] || fv_fail "fvdoc grep found $finds lines of the demo"
STATUS="$finds Found For lighthouse - Enter Reads, Esc Returns"

fv_run "cd '$INST' && $FV_BIN_DIR/fvread; echo fvread-rc=\$?"
search_all "lighthouse"
fv_keys Enter
wait_row 1 "$STATUS"
fv_row 3 | grep -Eq '^Welcome to Folivane +1  .*Lighthouse' || fv_fail "first find: $(fv_row 3)"
fv_row 4 | grep -Eq '^The Lighthouse Keeper +1  The Lighthouse Keeper$' ||
  fv_fail "second find: $(fv_row 4)"
[ -n "$(fv_row $((2 + finds)))" ] && [ -z "$(fv_row $((3 + finds)))" ] ||
  fv_fail "not one row for each of the $finds lines fvdoc grep prints"

# Enter on the second find: that document at its frame, the text found in reverse.
fv_keys Down Enter
wait_row 1 "$TITLE"
fv_wait_re "The Lighthouse Keeper  Frame 1 of [0-9]+"
highlighted 3 "The " "Lighthouse"
read -r cx cy <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
[ "$cx $cy" = "4 2" ] || fv_fail "cursor at $cx $cy, not on the text found"

# Esc: the list again, the second find still selected; Esc: the frame read before.
fv_keys Escape
wait_row 1 "$STATUS"
case "$(fv_row_sgr 4)" in *"[47mThe Lighthouse Keeper"*) ;; *) fv_fail "second row not selected" ;; esac
fv_keys Escape
wait_row 1 "$TITLE"
fv_wait_re "Welcome to Folivane  Frame 1 of [0-9]+"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt

# --- a real Esc while the list fills ----------------------------------------------------------
# "z!" stands in the first line of one document only; after it the catalogue names a document
# of 40001 frames without it thirty times over, so the search goes on for far longer than a
# lone Esc takes to arrive, and without the Esc it would end with one find.
printf 'the z! at first\r\n' >"$INST/FIRST.TXT"
awk 'BEGIN { for (i = 1; i <= 40001 * 20; i++) printf "filler line %d\r\n", (i - 1) % 20 + 1 }' \
  >"$INST/FILL.TXT"
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvconv FIRST.TXT DOCS 'Long Search' </dev/null >/dev/null \
2>\$FV_WORK/conv-err && $FV_BIN_DIR/fvconv FILL.TXT DOCS 'Filler' </dev/null >/dev/null \
2>>\$FV_WORK/conv-err; echo conv=\$?"
fv_wait_re "conv=[0-9]" 120
[ "$(fv_row 1)" = "conv=0" ] || fv_fail "fvconv: $(cat "$FV_WORK/conv-err")"
filler=$(tail -c 411 "$INST/docfiles.fv" | od -An -c | head -1)
case "$filler" in *006*F*i*l*l*e*r*) ;; *) fv_fail "the last record is not Filler: $filler" ;; esac
for ((i = 0; i < 29; i++)); do tail -c 411 "$INST/docfiles.fv" >>"$INST/FILLER.REC"; done
cat "$INST/FILLER.REC" >>"$INST/docfiles.fv"
fv_run "clear; $FV_BIN_DIR/fvread; echo fvread-rc=\$?"
search_all "z!"
fv_keys Enter Escape
wait_row 1 "Search Stopped: 1 Found For z! - Enter Reads, Esc Returns"
fv_row 3 | grep -Eq '^Long Search +1  the z! at first$' || fv_fail "the find kept: $(fv_row 3)"
[ -z "$(fv_row 4)" ] || fv_fail "a second find after the stop: $(fv_row 4)"
fv_keys Escape
wait_row 1 "$TITLE"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_pass

#!/bin/bash
# The reader (and the editor) on the terminals people have: 80 x 24, too small a window,
# terminals without a second screen (linux, vt100), TERM=dumb, a plain text file opened by
# mistake, every cell in its own colours, two readers of one installation following
# document links in turn, and an installation nobody may write to.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvdemo fvread fvedit
unset COMSPEC
INST=$FV_WORK/inst
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
TITLE="Folivane Reader                                                       F1 = HELP"

row_is() {
  [ "$(fv_row "$1")" = "$2" ] || fv_fail "row $1: '$(fv_row "$1")', not '$2'"
}
# to_link KEY TEXT: presses KEY until the row below the frame names the link target TEXT.
to_link() {
  local i
  for ((i = 0; i < 12; i++)); do
    case "$(fv_row 24)" in *"$2") return 0 ;; esac
    fv_keys "$1"
    sleep 0.1
  done
  fv_fail "no link to $2 reached with $1"
}

# --- 80 x 24: the whole reader and editor screen, the 25th row not needed --------------
fv_resize 80 24
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo fvread-rc=\$?"
fv_wait_text "Welcome to Folivane"
row_is 1 "$TITLE"
row_is 22 "F1 shows the reader's help at any time."
row_is 24 "TOUR.DOC  Frame 1 of 5   → frame 2"
# Too small a window: a notice, and keys are not acted on behind it.
fv_resize 70 24
fv_wait_text "Folivane needs at least 80 x 24"
fv_keys Escape
sleep 0.3
fv_resize 80 24
fv_wait_text "Welcome to Folivane"
row_is 1 "$TITLE"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt

fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Welcome to Folivane"
fv_type "2"
fv_keys Enter
fv_wait_text "The Lighthouse Keeper"
row_is 24 "Frame: 1          F1 Help · F4 Link · Ctrl-Enter New Frame           ESC = Menu"
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvedit-rc=0"
fv_wait_prompt
# fvkeys writes its list down to the 25th row: there the screen is shown a row higher, so
# the newest key stays in sight.
fv_run "clear; $FV_BIN_DIR/fvkeys; echo fvkeys-rc=\$?"
fv_wait_text "fvkeys: press keys to see their codes."
for i in $(seq 25); do fv_type "a"; done
fv_type "z"
fv_wait_text "ch 122"
case "$(fv_row 24)" in "ch 122 "*) ;; *) fv_fail "newest key not on the last row: $(fv_row 24)" ;; esac
fv_keys Escape Escape
fv_wait_text "fvkeys-rc=0"
fv_wait_prompt
fv_resize 80 25

# --- terminals without a second screen leave a clean terminal ---------------------------
for term in linux vt100; do
  fv_run "clear; TERM=$term $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo rc-$term=\$?"
  fv_wait_text "Welcome to Folivane"
  fv_keys Escape
  fv_wait_text "rc-$term=0"
  fv_wait_prompt
  fv_screen | grep -q -e "Welcome" -e "Folivane Reader" -e "─" &&
    fv_fail "TERM=$term left the last frame on the terminal"
  [ "$(fv_row 1)" = "rc-$term=0" ] || fv_fail "TERM=$term: row 1 is '$(fv_row 1)'"
done

# --- TERM=dumb is refused on standard error ----------------------------------------------
fv_run "clear; TERM=dumb $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo rc-dumb=\$?"
fv_wait_text "rc-dumb=1"
fv_wait_text 'fvread: cannot use the terminal type "dumb": it cannot place the cursor'
fv_wait_prompt

# --- a plain text file is no document ------------------------------------------------------
yes "This is the text of a licence, not a document." | head -700 >"$FV_WORK/LICENCE"
fv_run "clear; $FV_BIN_DIR/fvread \$FV_WORK/LICENCE; echo rc-text=\$?"
fv_wait_text "Not A Folivane Document - Press A Key"
row_is 1 "Not A Folivane Document - Press A Key"
fv_keys x
fv_wait_text "rc-text=0"
fv_wait_text "is not a Folivane document"
fv_screen | grep -q "This is the text" && fv_fail "the text file was shown"
fv_wait_prompt

# --- every cell of the frame in explicit colours, before and after Tab -------------------
# cells SGR-CAPTURE: one line per cell "row col fg bg" from capture-pane -e, with the
# colours tmux records (39 and 49 mean the terminal's own, which a theme changes).
cells() {
  printf '%s\n' "$1" | awk '
    BEGIN { fg = 39; bg = 49; esc = sprintf("%c", 27) }
    {
      line = $0; col = 0
      while (length(line) > 0) {
        if (substr(line, 1, 2) == esc "[") {
          m = match(line, /^\033\[[0-9;]*m/)
          if (!m) { line = substr(line, 3); continue }
          codes = substr(line, 3, RLENGTH - 3); line = substr(line, RLENGTH + 1)
          n = split(codes, c, ";"); if (n == 0) { n = 1; c[1] = 0 }
          for (i = 1; i <= n; i++) {
            v = c[i] + 0
            if (v == 0) { fg = 39; bg = 49 }
            else if ((v >= 30 && v <= 39) || (v >= 90 && v <= 97)) fg = v
            else if ((v >= 40 && v <= 49) || (v >= 100 && v <= 107)) bg = v
          }
          continue
        }
        ch = substr(line, 1, 1); b = ch
        # UTF-8: one cell per character
        if (ch >= "\300") { k = 1; while (substr(line, k + 1, 1) >= "\200" && substr(line, k + 1, 1) < "\300") k++; ch = substr(line, 1, k) }
        line = substr(line, length(ch) + 1); col++
        print NR, col, (ch == " " ? "blank" : "glyph"), fg, bg
      }
    }'
}
fv_run "clear; $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo rc-colours=\$?"
fv_wait_text "Welcome to Folivane"
before=$(cells "$(fv_tmux capture-pane -e -N -p -t fv)")
fv_keys Tab
fv_wait_text "Searching the text" # still the same frame
sleep 0.2
after=$(cells "$(fv_tmux capture-pane -e -N -p -t fv)")
for state in "$before" "$after"; do
  bad=$(printf '%s\n' "$state" | awk '$2 <= 80 && $1 <= 24 && ($5 == 49 || ($3 == "glyph" && $4 == 39))' | head -3)
  [ -z "$bad" ] || fv_fail "cells in the terminal's own colours (row col kind fg bg): $bad"
done
# Only the two links' cells changed: the first one normal again, the second highlighted.
changed=$(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | grep '^>' | awk '{print $2}' | sort -u)
[ "$changed" = "15" ] || fv_fail "rows whose colours changed with Tab: $changed"
fv_keys Escape
fv_wait_text "rc-colours=0"
fv_wait_prompt

# --- two readers of one installation follow document links in turn ----------------------
# The first follows a text link in the tour, then the document link to the story; a second
# reader, run from the shell inside the first, does the same from another frame. Each comes
# back to its own history.
fv_run "clear; $FV_BIN_DIR/fvread; echo rc-first=\$?"
fv_wait_text "Documents Entered So Far"
fv_type "1"
fv_keys Enter
fv_wait_text "Welcome to Folivane"
fv_keys Enter # How links work
fv_wait_text "There are three kinds of links"
to_link BTab "→ frame 1"
fv_keys Enter # back to the start
fv_wait_text "Welcome to Folivane"
to_link BTab "opens: The Lighthouse Keeper"
fv_keys Enter # the document link to the story
fv_wait_text "On a rock at the edge of the chart"
fv_keys C-F1
fv_wait_prompt
fv_run "$FV_BIN_DIR/fvread; echo rc-second=\$?"
fv_wait_text "Documents Entered So Far"
fv_type "1"
fv_keys Enter
fv_wait_text "Welcome to Folivane"
to_link Tab "frame 5"
fv_keys Enter # History and other keys
fv_wait_text "History and other keys"
fv_keys Enter # back to the start
fv_wait_text "Welcome to Folivane"
to_link BTab "opens: The Lighthouse Keeper"
fv_keys Enter
fv_wait_text "On a rock at the edge of the chart"
fv_keys Escape
fv_wait_text "A document is a ring of frames"
fv_keys M-F2
fv_wait_text "◄History and other keys"
row_is 3 "◄History and other keys"
row_is 4 "◄Back to the start"
fv_keys Escape Escape
fv_wait_text "rc-second=0"
fv_run "exit"
fv_wait_text "On a rock at the edge of the chart"
fv_keys Escape
fv_wait_text "A document is a ring of frames"
fv_keys M-F2
fv_wait_text "◄How links work"
row_is 3 "◄How links work"
row_is 4 "◄Back to the start"
fv_keys Escape Escape
fv_wait_text "rc-first=0"
fv_wait_prompt
fv_any_file "$INST"/history.* "$INST"/links.* && fv_fail "state files in the installation"

# --- a reader ended by SIGTERM or a closed terminal takes its state folder with it ---------
mkdir -m 700 "$FV_WORK/run"
for sig in TERM HUP; do
  fv_run "clear; XDG_RUNTIME_DIR=\$FV_WORK/run $FV_BIN_DIR/fvread DOCS/TOUR.DOC; echo rc-$sig=\$?"
  fv_wait_text "A document is a ring of frames"
  fv_keys Enter # a history to park
  fv_wait_text "There are three kinds of links"
  to_link Tab "opens: Program Link Corner"
  fv_keys Enter
  fv_wait_text "Each of these links runs a harmless shell command"
  [ -n "$(find "$FV_WORK/run" -name 'history.1')" ] || fv_fail "no parked history"
  pid=$(pgrep -P "$(fv_pane_pid)" -x fvread) || fv_fail "no reader process"
  kill -$sig "$pid"
  fv_wait_re "rc-$sig=1[0-9]{2}"
  fv_wait_prompt
  [ -z "$(ls -A "$FV_WORK/run")" ] || fv_fail "SIG$sig left $(find "$FV_WORK/run")"
done

# --- an installation nobody may write to follows document links ---------------------------
# Root may write anywhere, so the reader runs as nobody there.
RUN_AS=""
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP (read-only part): no setpriv"; fv_pass; }
  chmod 755 "$FV_WORK"
  RUN_AS="env -u XDG_RUNTIME_DIR setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
chmod -R a-w "$INST"
fv_run "clear; $RUN_AS $FV_BIN_DIR/fvread; echo rc-ro=\$?"
fv_wait_text "Documents Entered So Far"
fv_type "1"
fv_keys Enter
fv_wait_text "Welcome to Folivane"
fv_keys Enter
fv_wait_text "There are three kinds of links"
to_link BTab "→ frame 1"
fv_keys Enter
fv_wait_text "Welcome to Folivane"
to_link BTab "opens: The Lighthouse Keeper"
fv_keys Enter
fv_wait_text "On a rock at the edge of the chart"
fv_screen | grep -q "Unable To Save" && fv_fail "the history could not be saved"
fv_keys Escape
fv_wait_text "A document is a ring of frames"
fv_keys M-F2
fv_wait_text "◄How links work"
fv_keys Escape Escape
fv_wait_text "rc-ro=0"
fv_wait_prompt
# A document nobody may read says so, on the screen and for the shell.
chmod 000 "$INST/DOCS/LIGHT.DOC"
fv_run "clear; $RUN_AS $FV_BIN_DIR/fvread; echo rc-denied=\$?"
fv_wait_text "Documents Entered So Far"
fv_type "2"
fv_keys Enter
fv_wait_text "Access Denied - Press A Key"
fv_keys x
fv_wait_text "rc-denied=0"
fv_wait_re "^fvread: DOCS.LIGHT.DOC: access denied"
fv_wait_prompt
chmod -R u+w "$INST"
fv_pass

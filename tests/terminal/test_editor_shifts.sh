#!/bin/bash
# Typing inside a line makes the terminal shift the rest of the row (insert and delete
# character) instead of the row being written again. After every kind of edit the screen,
# text and colours alike, must be the one a full repaint draws: on an 80 x 25 xterm, on a
# larger one (the shift then also moves cells beyond the 80 columns), and on the Linux
# console's terminal type.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv fvedit
INST=$FV_WORK/inst
mkdir -p "$INST/DOCS"
awk 'BEGIN { for (i = 1; i <= 20; i++) printf "Line %02d of a full frame, with words the editor shifts right when typed\r\n", i }' \
  >"$INST/FULL.TXT"
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvconv; echo conv-rc=\$((40 + 2))"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type FULL.TXT
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type Full
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name)"
fv_type DOCS
fv_keys Enter
fv_wait_text "Finished - Press A Key To Continue"
fv_keys Enter
fv_wait_text "conv-rc=42"
fv_wait_prompt
cp -a "$INST" "$FV_WORK/converted"

settle() { sleep 0.4; }
# The screen cell by cell as it looks: each character with its colours and attributes,
# up to the last character of the row that is not a blank. The text colour of a blank is
# not seen (unless in reverse video) and is left out: ncurses clears runs of blanks with
# the background colour only, and how a cell got its blank differs between an update and
# a repaint.
snapshot() {
  fv_tmux capture-pane -e -p -t fv | LC_ALL=C awk '
    function reset() { fg = "d"; bg = "d"; bold = 0; blink = 0; rev = 0 }
    function sgr(params,   n, p, i) {
      n = split(params, p, ";")
      if (n == 0) { reset(); return }
      for (i = 1; i <= n; i++) {
        if (p[i] == "" || p[i] == 0) reset()
        else if (p[i] == 1) bold = 1
        else if (p[i] == 5) blink = 1
        else if (p[i] == 7) rev = 1
        else if (p[i] == 22) bold = 0
        else if (p[i] == 25) blink = 0
        else if (p[i] == 27) rev = 0
        else if (p[i] == 39) fg = "d"
        else if (p[i] == 49) bg = "d"
        else if (p[i] == 38 || p[i] == 48) {
          c = p[i + 1] == 5 ? p[i + 2] : p[i + 2] "/" p[i + 3] "/" p[i + 4]
          if (p[i] == 38) fg = c; else bg = c
          i += p[i + 1] == 5 ? 2 : 4
        }
        else if (p[i] >= 30 && p[i] <= 37 || p[i] >= 90 && p[i] <= 97) fg = p[i]
        else if (p[i] >= 40 && p[i] <= 47 || p[i] >= 100 && p[i] <= 107) bg = p[i]
      }
    }
    BEGIN { esc = sprintf("%c", 27); reset() }
    {
      out = ""; kept = ""; line = $0
      while (length(line) > 0) {
        if (substr(line, 1, 2) == esc "[") {
          end = match(substr(line, 3), /[A-Za-z]/)
          if (substr(line, 2 + end, 1) == "m") sgr(substr(line, 3, end - 1))
          line = substr(line, 3 + end)
          continue
        }
        ch = substr(line, 1, 1); line = substr(line, 2)
        cell = ch "{" (ch == " " && !rev ? "" : fg) "," bg "," bold blink rev "}"
        out = out cell
        if (ch != " ") kept = out
      }
      print NR ": " kept
    }'
  fv_tmux display-message -p -t fv 'cursor #{cursor_x} #{cursor_y}'
}
# The screen as the edits left it must equal the screen painted anew (a size change makes
# the editor draw everything again).
check_repaint() { # WHAT COLS ROWS
  settle
  local incremental repainted
  incremental=$(snapshot)
  fv_resize $(($2 + 1)) "$3"
  settle
  fv_resize "$2" "$3"
  settle
  repainted=$(snapshot)
  if [ "$incremental" != "$repainted" ]; then
    diff <(printf '%s\n' "$incremental") <(printf '%s\n' "$repainted") | head -20
    fv_fail "$TERM_NAME ${2}x$3, after $1: the screen differs from a full repaint"
  fi
}

session() { # TERM COLS ROWS
  TERM_NAME=$1
  rm -rf "$INST" && cp -a "$FV_WORK/converted" "$INST"
  fv_resize "$2" "$3"
  fv_run "clear; cd '$INST' && TERM=$1 $FV_BIN_DIR/fvedit; echo edit-rc=\$((40 + 2))"
  fv_wait_text "Choose a Document to Edit"
  fv_type 1
  fv_keys Enter
  fv_wait_text "ESC = Menu"
  fv_wait_text "Line 20 of a full frame"
  for _ in $(seq 9); do fv_keys Down; done
  for _ in $(seq 29); do fv_keys Right; done
  settle
  local row before
  row=$(fv_screen | grep -n "Line 10 of a full frame" | cut -d: -f1)
  [ -n "$row" ] || fv_fail "$1: no row shows line 10"
  before=$(fv_row "$row")
  local at=${before%%Line 10*}
  at=$((${#at} + 29))

  fv_type x
  settle
  local want="${before:0:at}x${before:at}"
  [ "$(fv_row "$row")" = "$want" ] || fv_fail "$1: typed x, row $row is not: $want"
  check_repaint "one character" "$2" "$3"
  fv_type abc
  check_repaint "three characters" "$2" "$3"
  fv_keys BSpace BSpace
  check_repaint "two backspaces" "$2" "$3"
  fv_keys DC DC DC
  check_repaint "three deletes" "$2" "$3"
  fv_keys Tab
  fv_type y
  check_repaint "a tab and a character" "$2" "$3"
  fv_keys Home
  fv_type zz
  check_repaint "two characters at the start of the line" "$2" "$3"
  fv_keys End
  fv_type qq
  check_repaint "two characters at the end of the line" "$2" "$3"
  fv_keys Up
  for _ in $(seq 5); do fv_keys Left; done
  fv_type k
  fv_keys Down DC
  check_repaint "a character on the row above and a delete below" "$2" "$3"
  fv_keys Enter
  check_repaint "a line split" "$2" "$3"
  fv_keys BSpace
  check_repaint "a line join" "$2" "$3"
  fv_keys IC
  fv_type ww
  fv_keys IC
  check_repaint "overwriting" "$2" "$3"

  fv_keys F10
  fv_wait_text "Quit Editing (y/n) ?"
  fv_type y
  fv_wait_text "edit-rc=42"
  fv_wait_prompt
}

session xterm-256color 80 25
session xterm-256color 100 30
session linux 80 25

fv_pass

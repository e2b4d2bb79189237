#!/bin/bash
# fvconv in a real terminal tells what the cut changed: under the finished message while the
# screen stands, and once the terminal is given back, as lines on standard error that stay
# at the shell. The options before the answers still let the questions be typed.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv
INST=$FV_WORK/inst
mkdir -p "$INST/DOCS"
long=$(printf 'abcdefghi %.0s' $(seq 19))abcdefghij
printf 'Tabbed\tcolumns\r\n%s\r\n' "$long" >"$INST/GUIDE.TXT"

fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvconv --tabs 4; echo rc=\$((40 + 7))"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type "GUIDE.TXT"
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type "Guide"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name) where you want to put Document"
fv_type "DOCS"
fv_keys Enter
fv_wait_text "Finished - Press A Key To Continue"
[ "$(fv_row 17)" = "  Changed in the text:" ] || fv_fail "row 17: $(fv_row 17)"
[ "$(fv_row 18)" = "    1 tab expanded, at line 1" ] || fv_fail "row 18: $(fv_row 18)"
[ "$(fv_row 19)" = "    1 line cut at column 78, at line 2" ] || fv_fail "row 19: $(fv_row 19)"
[ "$(fv_row 20)" = "    42 characters dropped after column 158, at line 2" ] ||
  fv_fail "row 20: $(fv_row 20)"
fv_keys Enter
fv_wait_text "rc=47"
fv_wait_prompt
screen=$(fv_screen)
case "$screen" in
  *"fvconv: "*"GUIDE.TXT: 1 line cut at column 78, at line 2"*) ;;
  *) fv_fail "the report is not at the shell: $screen" ;;
esac
case "$screen" in
  *"Finished - Press A Key"*) fv_fail "the converter's screen stayed: $screen" ;;
esac
[ -s "$INST/DOCS/GUIDE.DOC" ] || fv_fail "no frame file"

fv_pass

#!/bin/bash
# fvstart's two messages are plain lines at the shell's cursor: the terminal keeps what it
# showed, the prompt follows on the next line, and no reader screen appears. A lower-case
# folv naming the installation in lower case still starts the reader there. In fvconv a lone
# Esc at a question ends the program at once, with no file made.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv fvstart fvread
INST=$FV_WORK/inst
mkdir -p "$INST/DOCS" "$FV_WORK/elsewhere"
printf 'Line 1\r\nLine 2\r\n' >"$INST/GUIDE.TXT"
# Only what is named here is in the launcher's environment, so nothing else holds FOLV.
BARE="env -i TERM=xterm-256color PATH=/usr/bin:/bin"

# --- the launcher's messages -------------------------------------------------------------
check_message() {
  local env=$1 message=$2 n=$3
  fv_run "clear; echo kept-$((n * 10)); $BARE $env $FV_BIN_DIR/fvstart; echo rc=\$?-\$(($n + 1))"
  fv_wait_text "rc=0-$((n + 1))"
  fv_wait_prompt
  local rows
  rows=$(fv_screen | grep -v '^$' | tail -n 5)
  local want
  want=$(printf '%s\n%s\n%s\n%s' "kept-$((n * 10))" "$message" "rc=0-$((n + 1))" 'fv$')
  [ "$rows" = "$want" ] || fv_fail "after $message the screen ends with: $rows"
}
# Each message is followed by the line that says what to set.
check_message "" "No environment set
FOLV is not set: set it to the folder of docfiles.fv" 1
check_message "FOLV='$FV_WORK/nowhere'" "Path Not Found
FOLV=$FV_WORK/nowhere: no such folder" 2
# A value holding FOLV comes first and is taken, though it names no folder.
check_message "PATH=/usr/bin:/bin:/opt/folv FOLV='$INST'" "Path Not Found
PATH=/usr/bin:/bin:/opt/folv: no such folder" 3

# --- folv in lower case starts the reader in the installation ---------------------------
fv_run "clear; cd '$FV_WORK/elsewhere' && $BARE folv='$INST' $FV_BIN_DIR/fvstart; echo rc=\$((40 + 4))"
fv_wait_text "Can't Find DOCFILES.FV - Press A Key"
[ "$(fv_row 1)" = "Documents Entered So Far" ] || fv_fail "reader row 1: $(fv_row 1)"
fv_keys Enter
fv_wait_text "rc=44"
fv_wait_prompt

# --- fvconv: Esc at the first and at the last question -----------------------------------
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvconv; echo rc=\$((40 + 5))"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type "GUIDE"
fv_keys Escape
fv_wait_text "rc=45"
fv_wait_prompt
fv_run "clear; $FV_BIN_DIR/fvconv; echo rc=\$((40 + 6))"
fv_wait_text "Enter PATH\\FILE NAME of document TO BE converted"
fv_type "GUIDE.TXT"
fv_keys Enter
fv_wait_text "Enter A NAME or DESCRIPTION for the Document"
fv_type "Guide"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory Name) where you want to put Document"
fv_type "DOCS"
fv_keys Escape
fv_wait_text "rc=46"
fv_wait_prompt
[ -e "$INST/docfiles.fv" ] && fv_fail "an Esc answer made the catalogue"
[ -z "$(ls -A "$INST/DOCS")" ] || fv_fail "an Esc answer left files: $(ls -A "$INST/DOCS")"

fv_pass

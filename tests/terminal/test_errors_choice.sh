#!/bin/bash
# What ends a program says why on the screen: the reader's and fvedit's row 24 name the file
# and the reason while the message waits for its key, then the program ends and the shell is
# back with the same line on standard error. A choice at "Select :" that names no document
# is refused beside it and asked again, and a right one then opens. The installation is made
# by fvconv with its folder relative, and read through fvstart from another folder.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvconv fvread fvedit fvstart
INST=$FV_WORK/inst
mkdir -p "$INST/DOCS" "$FV_WORK/elsewhere"
printf 'The guide\r\n' >"$INST/GUIDE.TXT"
printf 'Of birds\r\n' >"$INST/BIRDS.TXT"
fv_run "clear; cd '$INST' && $FV_BIN_DIR/fvconv GUIDE.TXT DOCS Guide 2>/dev/null &&
  $FV_BIN_DIR/fvconv BIRDS.TXT '$INST/DOCS' Birds 2>/dev/null; echo made-\$((20 + 1))"
fv_wait_text "made-21"
fv_wait_prompt
# Both folders are stored relative to the installation, with backslashes only.
[ "$(grep -aoF "DOCS\\" "$INST/docfiles.fv" | wc -l)" = 2 ] || fv_fail "the folders are not stored as DOCS\\"
grep -q "$INST" "$INST/docfiles.fv" && fv_fail "an absolute folder was stored"
rm "$INST/DOCS/BIRDS.DOC"

# --- the reader: a wrong choice asks again, a right one opens --------------------------
fv_run "clear; $FV_BIN_DIR/fvread; echo read-rc=\$((30 + 1))"
fv_wait_text "Documents Entered So Far"
fv_type "12"
fv_keys Enter
fv_wait_text "Select : 12  No Such Document"
fv_type "1"
fv_wait_re "^Select : 1 *$"
fv_keys Enter
fv_wait_text "Folivane Reader"
fv_wait_text "The guide"
fv_type "q"
fv_wait_text "read-rc=31"
fv_wait_prompt

# --- the reader: a frame file that is gone ---------------------------------------------
fv_run "clear; $FV_BIN_DIR/fvread; echo read-rc=\$((30 + 2))"
fv_wait_text "Documents Entered So Far"
fv_type "2"
fv_keys Enter
fv_wait_text "File Not Found - Press A Key"
[ "$(fv_row 24)" = 'DOCS\BIRDS.DOC: no such file' ] || fv_fail "row 24: $(fv_row 24)"
fv_keys Space
fv_wait_text "read-rc=32"
fv_wait_prompt
fv_screen | grep -qx 'fvread: DOCS\\BIRDS.DOC: no such file' ||
  fv_fail "the reason is not on standard error after the end"

# --- fvedit: the same choice, and the same reason --------------------------------------
fv_run "clear; $FV_BIN_DIR/fvedit; echo edit-rc=\$((30 + 3))"
fv_wait_text "Choose a Document to Edit"
fv_type "12"
fv_keys Enter
fv_wait_text "Select: 12  No Such Document"
fv_type "2"
fv_keys Enter
fv_wait_text "File Not Found - Press A Key"
[ "$(fv_row 24)" = 'DOCS\BIRDS.DOC: no such file' ] || fv_fail "fvedit row 24: $(fv_row 24)"
fv_keys Space
fv_wait_text "edit-rc=33"
fv_wait_prompt

# --- fvstart: the variable it needs, and a relative folder read from another folder ----
BARE="env -i TERM=xterm-256color PATH=/usr/bin:/bin"
fv_run "clear; cd '$FV_WORK/elsewhere' && $BARE $FV_BIN_DIR/fvstart; echo start-rc=\$((30 + 4))"
fv_wait_text "start-rc=34"
fv_screen | grep -qx 'FOLV is not set: set it to the folder of docfiles.fv' ||
  fv_fail "fvstart does not name FOLV"
fv_run "clear; $BARE FOLV='$INST' $FV_BIN_DIR/fvstart; echo start-rc=\$((30 + 5))"
fv_wait_text "Documents Entered So Far"
fv_type "1"
fv_keys Enter
fv_wait_text "The guide"
fv_type "q"
fv_wait_text "start-rc=35"
fv_wait_prompt

# --- --help and --version speak alike in every program --------------------------------
for p in fvdoc fvdemo fvedit; do
  "$FV_BIN_DIR/$p" --help >"$FV_WORK/help.$p" || fv_fail "$p --help failed"
  head -n 1 "$FV_WORK/help.$p" | grep -Eq "^Usage: $p( |$)" || fv_fail "$p --help: $(head -n 1 "$FV_WORK/help.$p")"
  grep -q -- '--version  show the version and exit' "$FV_WORK/help.$p" || fv_fail "$p --help lacks --version"
  "$FV_BIN_DIR/$p" --version | grep -qx "$p [0-9.]*" || fv_fail "$p --version"
done
for key in F10 Esc PgDn F4 F5 F6 Ctrl-F5 F9 Ctrl-K Alt-F8 F1; do
  grep -Eq "  ${key}[ ,]| ${key}  " "$FV_WORK/help.fvedit" ||
    fv_fail "fvedit --help does not name $key"
done
grep -q "fvdoc relocate OLDFOLDER" "$FV_WORK/help.fvdoc" || fv_fail "fvdoc --help lacks relocate"
# The reader's --help names its letter keys, the comma of the index search among them.
"$FV_BIN_DIR/fvread" --help >"$FV_WORK/help.fvread" || fv_fail "fvread --help failed"
for key in g G m q i I h l; do
  grep -Eq "[ ,]${key}[ ,]" "$FV_WORK/help.fvread" || fv_fail "fvread --help does not name $key"
done
grep -Eq "^  ,  " "$FV_WORK/help.fvread" || fv_fail "fvread --help does not name ,"
fv_pass

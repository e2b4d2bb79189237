#!/bin/bash
# Text attributes on real terminals: 16 colours, the 8-colour fallback (bright as bold),
# monochrome (a light background as reverse video), and blink.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

# Test helpers are built apart from the user programs.
FV_TEST_BIN_DIR=${FV_TEST_BIN_DIR:-$(cd "$FV_BIN_DIR/../testbin" 2>/dev/null && pwd)}
CHECK="$FV_TEST_BIN_DIR/fvchildcheck"
[ -x "$CHECK" ] || fv_fail "no fvchildcheck in $FV_TEST_BIN_DIR"
E=$'\e'

# check_colours TERM ROW5 ROW6 ROW7: the samples 0x1E, 0x70 and 0x8C as tmux records them.
check_colours() {
  local term=$1
  shift
  fv_run "clear; TERM=$term $CHECK /Ctrue; echo rc=\$?"
  fv_wait_text "childcheck: back from the child, code 0"
  local row=5
  for want in "$@"; do
    got=$(fv_row_sgr $row)
    [ "$got" = "$want" ] || fv_fail "TERM=$term row $row: $(printf %q "$got") not $(printf %q "$want")"
    row=$((row + 1))
  done
  fv_keys x
  fv_wait_text "rc=0"
  fv_wait_prompt
}

check_colours xterm-256color \
  "${E}[93m${E}[44myellow-on-blue" \
  "${E}[30m${E}[47mblack-on-grey" \
  "${E}[5m${E}[91m${E}[40mblink-red"
check_colours xterm \
  "${E}[1m${E}[33m${E}[44myellow-on-blue" \
  "${E}[0m${E}[30m${E}[47mblack-on-grey" \
  "${E}[1;5m${E}[31m${E}[40mblink-red"
check_colours vt100 \
  "${E}[1myellow-on-blue" \
  "${E}[0;7m${E}[39m${E}[49mblack-on-grey" \
  "${E}[0;1;5m${E}[39m${E}[49mblink-red"

fv_pass

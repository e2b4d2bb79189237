#!/bin/bash
# A child process run through the child runner in a real terminal: it runs in the real shell
# with the terminal handed over, and the program's screen comes back afterwards.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

# Test helpers are built apart from the user programs.
FV_TEST_BIN_DIR=${FV_TEST_BIN_DIR:-$(cd "$FV_BIN_DIR/../testbin" 2>/dev/null && pwd)}
CHECK="$FV_TEST_BIN_DIR/fvchildcheck"
[ -x "$CHECK" ] || fv_fail "no fvchildcheck in $FV_TEST_BIN_DIR"
unset COMSPEC

# /C with a command line: the shell's own arithmetic proves a real shell ran it, and the
# programs' folder is first on the child's PATH.
fv_run "stty -g >\$FV_WORK/before; $CHECK '/Cecho child-ran-\$((6 * 7)) >\$FV_WORK/out; \
command -v fvchildcheck >>\$FV_WORK/out; echo visible-in-\$((1 + 2)); read line'; echo rc=\$?; \
stty -g >\$FV_WORK/after"
# (What the tests wait for is computed by the shell, so the typed command line never
# matches it.) While the child runs it has the normal screen, in the terminal's normal mode: its input
# is echoed and read by lines.
fv_wait_text "visible-in-3"
# The child starts on a cleared screen, not on what the shell showed before the program ran.
fv_screen | grep -q "stty -g" && fv_fail "the child's screen still shows the shell's old lines"
fv_type "typed-to-child"
fv_wait_text "typed-to-child"
fv_keys Enter
fv_wait_text "childcheck: back from the child, code 0"
fv_wait_text "markers ►◄ «» ≡ box ┌─┐"
fv_wait_gone "visible-in-3"
fv_keys x
fv_wait_text "rc=0"
fv_wait_prompt
[ "$(sed -n 1p "$FV_WORK/out")" = "child-ran-42" ] || fv_fail "child output: $(cat "$FV_WORK/out")"
[ "$(sed -n 2p "$FV_WORK/out")" = "$FV_TEST_BIN_DIR/fvchildcheck" ] ||
  fv_fail "programs' folder not first on PATH: $(cat "$FV_WORK/out")"
fv_run "cmp -s \$FV_WORK/before \$FV_WORK/after && echo tty-same-\$((1 + 1))"
fv_wait_text "tty-same-2"
fv_run "clear"
fv_wait_prompt

# Ctrl-C ends the child, not the program that waits for it.
fv_run "$CHECK '/Cecho waiting-\$((1 + 1)); sleep 30'; echo rc=\$?"
fv_wait_text "waiting-2"
fv_keys C-c
fv_wait_text "childcheck: back from the child, code 0"
fv_keys x
fv_wait_text "rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# An empty command line starts the interpreter for the user.
fv_run "FV_PROMPT=child $CHECK ''; echo rc=\$?"
fv_wait_re '^child\$'
fv_run "echo inside-\$((1 + 1)) >\$FV_WORK/inner; exit"
fv_wait_text "childcheck: back from the child, code 0"
fv_keys x
fv_wait_text "rc=0"
[ "$(cat "$FV_WORK/inner")" = "inside-2" ] || fv_fail "the interactive shell did not run"

fv_pass

#!/bin/bash
# fvkeys in a real terminal: the codes that arrive for the keys the programs use, the glyphs
# on screen, resizing, and the terminal as it was after exit and after a signal.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

FVKEYS="$FV_BIN_DIR/fvkeys"
[ -x "$FVKEYS" ] || fv_fail "no fvkeys in $FV_BIN_DIR"

fv_run "stty -g >\$FV_WORK/before; $FVKEYS; echo rc=\$?; stty -g >\$FV_WORK/after"
fv_wait_text "fvkeys: press keys to see their codes. Esc twice in a row ends."
[ "$(fv_row 2)" = "$(printf '─%.0s' $(seq 80))" ] || fv_fail "row 2 is not a line of ─"

# key_line CH SCAN SHIFT GLYPH NAME: a row of fvkeys' list.
key_line() { printf 'ch %3d   scan %3d   shift %3d   %s   %s' "$1" "$2" "$3" "$4" "$5"; }

# Each key is sent on its own and its row must appear before the next is sent.
expect_key() {  # expect_key "CH SCAN SHIFT GLYPH NAME" send-function args...
  local want ch scan flags glyph name
  read -r ch scan flags glyph name <<<"$1"
  [ "$glyph" = "-" ] && glyph=" "
  want=$(key_line "$ch" "$scan" "$flags" "$glyph" "$name")
  shift
  "$@"
  fv_wait_text "$want" 5
}

expect_key "0 59 0 - F1" fv_keys F1
expect_key "0 84 2 - Shift-F1" fv_keys S-F1
expect_key "0 94 4 - Ctrl-F1" fv_keys C-F1
expect_key "0 113 8 - Alt-F10" fv_keys M-F10
expect_key "0 132 4 - Ctrl-PgUp" fv_keys C-PPage
expect_key "0 118 4 - Ctrl-PgDn" fv_keys C-NPage
expect_key "0 119 4 - Ctrl-Home" fv_keys C-Home
expect_key "0 117 4 - Ctrl-End" fv_keys C-End
expect_key "0 115 4 - Ctrl-Left" fv_keys C-Left
expect_key "0 15 2 - Shift-Tab" fv_keys BTab
expect_key "0 45 8 - Alt-X" fv_keys M-x
expect_key "10 0 4 ◙ Ctrl-Enter" fv_keys C-Enter
expect_key "10 0 0 ◙ Ctrl-Enter" fv_hex 0a
expect_key "13 0 0 ♪ Enter" fv_keys Enter
expect_key "27 0 0 ← Esc" fv_keys Escape
# Alt held with 1 7 9 (Esc + digit from the terminal) is character 179 with the Alt flag.
expect_key "179 0 8 │ │" fv_hex 1b 31 1b 37 1b 39
# Typed Unicode arrives as its code page byte.
expect_key "130 0 0 é é" fv_hex c3 a9
expect_key "196 0 0 ─ ─" fv_type "─"

# The link markers and box corners through Alt entry: their glyphs on the terminal.
for entry in "16 ►" "17 ◄" "174 «" "175 »" "240 ≡" "218 ┌" "188 ╝"; do
  read -r code glyph <<<"$entry"
  hex=()
  for ((i = 0; i < ${#code}; i++)); do hex+=(1b "3${code:i:1}"); done
  fv_hex "${hex[@]}"
  fv_wait_re "^ch +$code   scan   0   shift   8   $glyph   " 5
done

# Too small a terminal shows a message; the right size brings the screen back.
fv_resize 70 20
fv_wait_text "This terminal is 70 x 20."
fv_wait_text "Folivane needs at least 80 x 24"
fv_resize 80 25
fv_wait_text "fvkeys: press keys to see their codes."
fv_wait_re "^ch 188   scan   0   shift   8   ╝   "

fv_keys Escape Escape
fv_wait_text "rc=0"
fv_wait_prompt
fv_run "cmp -s \$FV_WORK/before \$FV_WORK/after && echo tty-same-\$((1 + 1))"
fv_wait_text "tty-same-2"
# The shell echoes what is typed again and Enter runs it.
fv_run 'echo usable-$((2 + 3))'
fv_wait_text "usable-5"
fv_run "clear"
fv_wait_prompt

# A signal also gives the terminal back.
fv_run "stty -g >\$FV_WORK/before; $FVKEYS; echo rc=\$?; stty -g >\$FV_WORK/after"
fv_wait_text "fvkeys: press keys"
shell_pid=$(fv_pane_pid)
keys_pid=
for _ in $(seq 100); do
  keys_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n1)
  [ -n "$keys_pid" ] && break
  sleep 0.05
done
[ -n "$keys_pid" ] || fv_fail "fvkeys has no process id"
kill -TERM "$keys_pid"
fv_wait_text "rc=143"
fv_wait_prompt
fv_run "cmp -s \$FV_WORK/before \$FV_WORK/after && echo tty-restored-\$((2 + 2))"
fv_wait_text "tty-restored-4"
fv_run "clear"
fv_wait_prompt

# The Linux console's sequences, sent as raw bytes.
fv_run "TERM=linux $FVKEYS; echo rc=\$?"
fv_wait_text "fvkeys: press keys"
expect_key "0 59 0 - F1" fv_hex 1b 5b 5b 41
expect_key "0 63 0 - F5" fv_hex 1b 5b 5b 45
expect_key "0 84 2 - Shift-F1" fv_hex 1b 5b 32 33 7e
expect_key "0 86 2 - Shift-F3" fv_hex 1b 5b 32 35 7e
expect_key "0 71 0 - Home" fv_hex 1b 5b 31 7e
expect_key "0 79 0 - End" fv_hex 1b 5b 34 7e
expect_key "0 16 8 - Alt-Q" fv_hex 1b 71
fv_keys Escape Escape
fv_wait_text "rc=0"

fv_pass

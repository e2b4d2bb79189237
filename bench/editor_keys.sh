#!/usr/bin/env bash
# Bytes the editor writes to a real terminal (tmux, xterm-256color, 80x25) for one character
# typed in the middle of a full frame, in insert and in overwrite mode; the aim is under 40.
# The same count for one Right key gives the floor of a cursor move, and one Backspace in
# insert mode what taking a character out of the line costs. bench/editor_keys.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: bench/editor_keys.sh BIN_DIR}
bin=$(cd "$bin" && pwd)  # the shell in the terminal starts elsewhere
command -v tmux >/dev/null || { echo "editor_keys: tmux is not installed"; exit 0; }
work=$(mktemp -d "${TMPDIR:-/tmp}/fvkeys.XXXXXX")
sock=fvbench$$
t() { tmux -L "$sock" -f /dev/null "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

# One document of one full frame: 20 lines of 70 characters.
awk 'BEGIN { for (i = 1; i <= 20; i++) printf "Line %02d of a full frame, with words the editor shifts right when typed\r\n", i }' \
  >"$work/FULL.TXT"
mkdir "$work/DOCS"
t new-session -d -s b -x 80 -y 25 "cd '$work' && TERM=xterm-256color LANG=C.UTF-8 sh -i"
t set-option -s escape-time 10
wait_for() {
  for _ in $(seq 200); do
    t capture-pane -p -t b | grep -q -- "$1" && return 0
    sleep 0.05
  done
  echo "editor_keys: timed out waiting for $1" >&2
  t capture-pane -p -t b >&2
  exit 1
}
sleep 0.3; t send-keys -t b "$bin/fvconv; echo rc=\$?" Enter
wait_for "TO BE converted"
t send-keys -t b -l "FULL.TXT"; t send-keys -t b Enter
wait_for "DESCRIPTION"
t send-keys -t b -l "Full"; t send-keys -t b Enter
wait_for "PATH"
t send-keys -t b -l "DOCS"; t send-keys -t b Enter
wait_for "Press A Key"
t send-keys -t b Enter
t send-keys -t b "clear; $bin/fvedit" Enter
wait_for "Choose a Document"
t send-keys -t b -l "1"; t send-keys -t b Enter
wait_for "Edit Mode"
for _ in $(seq 9); do t send-keys -t b Down; done
for _ in $(seq 29); do t send-keys -t b Right; done
sleep 0.5

count() { # key... : bytes written to the terminal for those keys
  : >"$work/out"
  t pipe-pane -o -t b "cat >>'$work/out'"
  sleep 0.2
  t send-keys -t b "$@"
  sleep 0.6
  t pipe-pane -t b
  sleep 0.2
  stat -c %s "$work/out"
  if [ -n "${FV_KEYS_DUMP:-}" ]; then od -c "$work/out" >&2; fi
}
right=$(count Right)
insert=$(count x)
backspace=$(count BSpace)
t send-keys -t b IC
sleep 0.3
overwrite=$(count y)
echo "editor bytes per key in a full frame: insert $insert, overwrite $overwrite, cursor move $right, backspace $backspace (aim: typed character under 40)"
# Rows for the table of bench/run.sh: what, ours, peer, ratio, goal.
if [ -n "${FV_BENCH_TABLE:-}" ]; then
  for kind in insert overwrite; do
    bytes=${!kind}
    verdict=met; [ "$bytes" -lt 40 ] || verdict="NOT MET"
    printf 'editor bytes to the terminal per typed key (%s)\t%s B\t-\t-\t< 40 B %s\n' \
      "$kind" "$bytes" "$verdict" >>"$FV_BENCH_TABLE"
  done
fi
t send-keys -t b F10
wait_for "Quit Editing"
t send-keys -t b -l "n"

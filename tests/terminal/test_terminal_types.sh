#!/bin/bash
# fvkeys under the terminal types people run it with (xterm, screen and tmux entries, the
# Linux console's), and without a UTF-8 locale in the environment: every key of the key
# table decodes, also when several arrive at once, and the code page glyphs still show.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

FVKEYS="$FV_BIN_DIR/fvkeys"
[ -x "$FVKEYS" ] || fv_fail "no fvkeys in $FV_BIN_DIR"

key_line() { printf 'ch %3d   scan %3d   shift %3d   %s   %s' "$1" "$2" "$3" "$4" "$5"; }

# The keys to send (tmux names) and the row each must give, in order.
SEND=()
WANT=()
add() {  # add TMUX-KEY CH SCAN SHIFT GLYPH NAME
  SEND+=("$1")
  WANT+=("$(key_line "$2" "$3" "$4" "$5" "$6")")
}
for n in 1 2 3 4 5 6 7 8 9 10; do
  add "F$n" 0 $((58 + n)) 0 " " "F$n"
  add "S-F$n" 0 $((83 + n)) 2 " " "Shift-F$n"
  add "C-F$n" 0 $((93 + n)) 4 " " "Ctrl-F$n"
  add "M-F$n" 0 $((103 + n)) 8 " " "Alt-F$n"
done
add Up 0 72 0 " " Up
add Down 0 80 0 " " Down
add Left 0 75 0 " " Left
add Right 0 77 0 " " Right
add C-Left 0 115 4 " " Ctrl-Left
add C-Right 0 116 4 " " Ctrl-Right
add Home 0 71 0 " " Home
add End 0 79 0 " " End
add PPage 0 73 0 " " PgUp
add NPage 0 81 0 " " PgDn
add C-Home 0 119 4 " " Ctrl-Home
add C-End 0 117 4 " " Ctrl-End
add C-PPage 0 132 4 " " Ctrl-PgUp
add C-NPage 0 118 4 " " Ctrl-PgDn
add IC 0 82 0 " " Ins
add DC 0 83 0 " " Del
add BTab 0 15 2 " " Shift-Tab
add Tab 9 0 0 ○ Tab
add BSpace 8 0 0 ◘ Backspace
add Enter 13 0 0 ♪ Enter
add C-j 10 0 0 ◙ Ctrl-Enter
add M-a 0 30 8 " " Alt-A
add M-q 0 16 8 " " Alt-Q
add M-x 0 45 8 " " Alt-X
add M-z 0 44 8 " " Alt-Z
add C-q 17 0 0 ◄ Ctrl-Q
add C-s 19 0 0 ‼ Ctrl-S

# check_all TERM: sends the keys in groups that fit the list and compares the rows.
check_all() {
  local term=$1 from=0 group=20 y n i
  while [ $from -lt ${#SEND[@]} ]; do
    n=$((${#SEND[@]} - from))
    [ $n -gt $group ] && n=$group
    fv_keys "${SEND[@]:from:n}"
    fv_wait_text "${WANT[from + n - 1]}" 5
    y=$(($(fv_tmux display-message -p -t fv '#{cursor_y}') + 1))
    for ((i = 0; i < n; i++)); do
      local got want=${WANT[from + i]}
      got=$(fv_row $((y - n + 1 + i)))
      [ "$got" = "$want" ] || fv_fail "TERM=$term, key ${SEND[from + i]}: \"$got\" not \"$want\""
    done
    from=$((from + n))
  done
}

RULE=$(printf '─%.0s' $(seq 80))

# run_fvkeys TERM ENV...: fvkeys under that terminal type and environment.
run_fvkeys() {
  local term=$1
  shift
  fv_run "clear; env $* TERM=$term $FVKEYS; echo rc=\$?"
  fv_wait_text "fvkeys: press keys to see their codes."
  [ "$(fv_row 2)" = "$RULE" ] || fv_fail "TERM=$term $*: row 2 is not a line of ─"
}

end_fvkeys() {
  fv_keys Escape Escape
  fv_wait_text "rc=0"
  fv_wait_prompt
}

for term in screen-256color tmux-256color; do
  run_fvkeys $term
  check_all $term
  end_fvkeys
done

# The Linux console's terminal type with no locale at all, as on a bare console or in CI.
run_fvkeys linux -u LANG -u LC_ALL -u LC_CTYPE
check_all linux
# Alt-keypad entry of a box corner and of a link marker, shown as their glyphs.
fv_hex 1b 32 1b 31 1b 38
fv_wait_text "$(key_line 218 0 8 ┌ ┌)" 5
fv_hex 1b 31 1b 37
fv_wait_text "$(key_line 17 0 8 ◄ Ctrl-Q)" 5
end_fvkeys

# A "C" locale given on purpose is overridden for the character type only.
run_fvkeys xterm-256color -u LANG LC_ALL=C
fv_hex e2 95 9d
fv_wait_text "$(key_line 188 0 0 ╝ ╝)" 5
fv_keys C-Enter
fv_wait_text "$(key_line 10 0 4 ◙ Ctrl-Enter)" 5
end_fvkeys

fv_pass

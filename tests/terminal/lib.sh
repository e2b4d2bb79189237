# shellcheck shell=bash
# Helpers for driving the built programs in a real terminal: a private tmux server with one
# 80 x 25 window running a plain shell. Source this file from a test script:
#
#   . "$(dirname "$0")/lib.sh"
#   fv_setup                      # skips the test (exit 0) when tmux is missing
#   fv_run "$FV_BIN_DIR/fvkeys"   # types a command line into the shell, then Enter
#   fv_wait_text "fvkeys:"        # waits until the screen shows that text
#   fv_keys F1 C-Left             # tmux key names, as with tmux send-keys
#   fv_hex 1b 5b 5b 41            # raw bytes in hex, as with tmux send-keys -H
#   fv_pass
#
# Functions:
#   fv_setup [TERM]       starts the server and the window; TERM for the shell and the
#                         programs it starts (default xterm-256color). Sets FV_WORK, a
#                         private scratch folder removed at exit, and FV_BIN_DIR when unset.
#   fv_run TEXT           types TEXT literally and presses Enter.
#   fv_type TEXT          types TEXT literally.
#   fv_keys KEY...        sends tmux key names (F1, S-F1, C-F1, M-F10, C-PPage, BTab,
#                         Escape, Enter ...).
#   fv_hex BYTE...        sends raw bytes given in hex.
#   fv_screen             prints the screen, one line per row (UTF-8).
#   fv_row N              prints row N (1-based) of the screen.
#   fv_row_sgr N          prints row N with tmux's escape sequences for colours and
#                         attributes (as capture-pane -e gives them).
#   fv_wait_text TEXT [SECONDS]   waits until TEXT appears anywhere on the screen
#   fv_wait_re REGEX [SECONDS]    ... or a line matches the extended REGEX
#   fv_wait_gone TEXT [SECONDS]   ... or until TEXT is no longer on the screen
#                         All three poll until a deadline (default 10 s); on timeout the
#                         test fails with the screen shown. The typed command line is on
#                         the screen too: wait for output it does not contain (let the
#                         shell compute it, e.g. "echo done-$((1 + 1))" and wait for
#                         "done-2").
#   fv_wait_prompt        waits for the shell to be ready for the next command.
#   fv_mouse CODE COL ROW [m]   sends an SGR mouse report (CODE 0 left, 1 middle, 2 right,
#                         32 + button a drag, 64/65 the wheel, + 4 Shift, 8 Alt, 16 Ctrl;
#                         m for a release), as a terminal does while reporting is on.
#   fv_mouse_modes        prints the pane's mouse modes: any at all, drag (1002), SGR
#                         (1006), each 0 or 1 ("111" while a program has the mouse).
#   fv_wait_mouse_modes WANT WHAT
#                         waits up to 10 seconds for fv_mouse_modes to print WANT, and
#                         fails naming WHAT when it does not.
#   fv_resize COLS ROWS   changes the window size.
#   fv_pane_pid           prints the process id of the shell in the window.
#   fv_fail MESSAGE       prints MESSAGE and the screen, and ends the test with failure.
#   fv_pass               ends the test with success.
# The shell is /bin/sh (also as SHELL) with the prompt "fv$ "; shells started under it
# with FV_PROMPT=NAME in their environment prompt "NAME$ " instead. Everything is cleaned
# up by an exit trap.

fv_setup() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
  fi
  : "${FV_BIN_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../build/bin" 2>/dev/null && pwd)}"
  export FV_BIN_DIR
  FV_TERM=${1:-xterm-256color}
  FV_SOCKET=fv$$
  FV_WORK=$(mktemp -d "${TMPDIR:-/tmp}/fvterm.XXXXXX")
  export FV_WORK
  trap fv_cleanup EXIT
  local locale=C.UTF-8
  locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$' || locale=en_US.UTF-8
  # A plain shell with a fixed prompt and nothing from the user's start-up files.
  printf 'PS1="${FV_PROMPT:-fv}$ "\nPS2=""\n' >"$FV_WORK/shellrc"
  fv_tmux new-session -d -s fv -x 80 -y 25 \
    "env -u TMUX TERM=$FV_TERM LANG=$locale LC_ALL=$locale SHELL=/bin/sh ENV=$FV_WORK/shellrc \
     FV_WORK=$FV_WORK sh -i" || fv_fail "tmux did not start"
  fv_tmux set-option -s escape-time 10
  fv_tmux set-option -g status off
  fv_wait_prompt
}

fv_tmux() { tmux -L "$FV_SOCKET" -f /dev/null "$@"; }

fv_cleanup() {
  fv_tmux kill-server >/dev/null 2>&1
  [ -n "$FV_WORK" ] && rm -rf "$FV_WORK"
}

fv_type() { fv_tmux send-keys -t fv -l "$1"; }
fv_run() { fv_type "$1"; fv_tmux send-keys -t fv Enter; }
fv_keys() { fv_tmux send-keys -t fv "$@"; }
fv_hex() { fv_tmux send-keys -t fv -H "$@"; }
fv_screen() { fv_tmux capture-pane -p -t fv; }
fv_row() { fv_screen | sed -n "${1}p"; }
fv_row_sgr() { fv_tmux capture-pane -e -p -t fv | sed -n "${1}p"; }
fv_resize() { fv_tmux resize-window -t fv -x "$1" -y "$2"; }
fv_mouse() {
  # shellcheck disable=SC2046
  fv_hex $(printf '\033[<%s;%s;%s%s' "$1" "$2" "$3" "${4:-M}" | od -An -tx1)
}
fv_mouse_modes() {
  fv_tmux display-message -p -t fv '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}'
}
fv_wait_mouse_modes() {
  local deadline=$((SECONDS + 10))
  while [ "$(fv_mouse_modes)" != "$1" ]; do
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "$2: mouse modes $(fv_mouse_modes), not $1"
    sleep 0.05
  done
}
fv_pane_pid() { fv_tmux display-message -p -t fv '#{pane_pid}'; }

# _fv_poll SECONDS CONDITION...: runs CONDITION on the screen text until it holds.
_fv_poll() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  while :; do
    if "$@" "$(fv_screen)"; then return 0; fi
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

_fv_has_text() { case "$2" in *"$1"*) return 0 ;; esac; return 1; }
_fv_lacks_text() { ! _fv_has_text "$@"; }
_fv_has_re() { printf '%s\n' "$2" | grep -Eq -- "$1"; }

fv_wait_text() {
  _fv_poll "${2:-10}" _fv_has_text "$1" || fv_fail "timed out waiting for: $1"
}
fv_wait_re() {
  _fv_poll "${2:-10}" _fv_has_re "$1" || fv_fail "timed out waiting for a line matching: $1"
}
fv_wait_gone() {
  _fv_poll "${2:-10}" _fv_lacks_text "$1" || fv_fail "timed out waiting for this to go: $1"
}

# The prompt at the start of the cursor's row, and the cursor just after it.
fv_wait_prompt() {
  local deadline=$((SECONDS + 10))
  while :; do
    local y x
    read -r x y <<<"$(fv_tmux display-message -p -t fv '#{cursor_x} #{cursor_y}')"
    if [ "$x" = 4 ] && [ "$(fv_row $((y + 1)))" = "fv\$" ]; then return 0; fi
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "timed out waiting for the shell prompt"
    sleep 0.05
  done
}

# Fails unless every program named is built in FV_BIN_DIR.
fv_need() {
  local p
  for p in "$@"; do
    [ -x "$FV_BIN_DIR/$p" ] || fv_fail "no $p in $FV_BIN_DIR"
  done
}

# Ends an editing session with F10 y and leaves a cleared shell prompt; $1 names the program
# whose exit status the command line echoed as "<program>-rc=".
fv_quit_editor() {
  fv_keys F10
  fv_wait_text "Quit Editing (y/n) ?"
  fv_type "y"
  fv_wait_text "${1:-fvedit}-rc=0"
  fv_wait_prompt
  fv_run "clear"
  fv_wait_prompt
}

# The names of a folder's entries in order, each followed by a blank.
fv_file_names() {
  local f names=""
  for f in "$1"/*; do
    [ -e "$f" ] && names+="${f##*/} "
  done
  printf '%s' "$names"
}

# Whether any of the paths given (globs that matched nothing stay as they are) exists.
fv_any_file() {
  local f
  for f in "$@"; do
    [ -e "$f" ] && return 0
  done
  return 1
}

fv_fail() {
  echo "FAIL: $1"
  echo "---- screen ----"
  fv_screen 2>/dev/null
  echo "----------------"
  exit 1
}

fv_pass() {
  echo "PASS"
  exit 0
}

#!/bin/bash
# A session end on a really full disk: the installation on a small tmpfs that is filled up
# while the editor runs. F10 y asks whether to try again and names the file; after room was
# made, y ends the session with the new link written. Answered n, fvedit ends with its
# run-time error and keeps the journal, and the next fvedit finishes the session from it.
# The tmpfs needs a private mount namespace (unshare -rm); without one the test is skipped.
. "$(dirname "$0")/lib.sh"

if ! unshare -rm sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs "$d" && umount "$d"; s=$?; rmdir "$d"; exit $s' \
  >/dev/null 2>&1; then
  echo "SKIP: no private mount namespace with a tmpfs here (unshare -rm)"
  exit 0
fi
fv_setup xterm-256color
fv_need fvedit fvdemo fvdoc
unset COMSPEC
INST=$FV_WORK/inst
MNT=$FV_WORK/mnt
mkdir -p "$MNT"
"$FV_BIN_DIR/fvdemo" "$INST" >/dev/null || fv_fail "fvdemo failed"
BASE=DOCS/TOUR # record 1 of the demo catalogue

# The rest of the test runs in a shell of its own mount namespace, which alone sees the tmpfs;
# from here its files are reached through a process of that namespace (/proc/PID/root).
fv_run "unshare -rm sh -i"
fv_wait_prompt
fv_run "mount -t tmpfs -o size=1m tmpfs '$MNT' && cp -r '$INST'/. '$MNT'/ && echo mounted-\$((1 + 1))"
fv_wait_text "mounted-2"
fv_run "clear"
fv_wait_prompt

# The fvedit running on the tmpfs, and that namespace's view of the tmpfs.
editor_pid() {
  local p
  for p in $(pgrep -x fvedit); do
    [ -e "/proc/$p/root$MNT/docfiles.fv" ] && echo "$p" && return
  done
}

# fvedit on the first document with a new text link to a new frame, the disk then filled
# up, and F10 y: the question appears. Leaves NS, the tmpfs as this shell sees it.
edit_and_end_on_full_disk() {
  fv_run "cd '$MNT' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
  fv_wait_text "Choose a Document to Edit"
  fv_type "1"
  fv_keys Enter
  fv_wait_text "Edit Mode"
  fv_keys End
  fv_type " $1"
  for _ in $(seq ${#1}); do fv_keys Left; done
  fv_keys F4
  fv_wait_text "Establish Text Link (y/n) ?"
  fv_type "y"
  for _ in $(seq ${#1}); do fv_keys Right; done
  fv_keys F4
  fv_wait_text "F5 To Link From"
  fv_keys C-j
  fv_wait_gone "Welcome to Folivane"
  fv_keys F5
  fv_wait_text "Link Established - Press A Key To Continue"
  fv_keys Enter
  fv_wait_text "Edit Mode"
  local pid
  pid=$(editor_pid)
  [ -n "$pid" ] || fv_fail "no fvedit on the tmpfs"
  NS=/proc/$pid/root$MNT
  [ -e "$NS/$BASE.JNL" ] || fv_fail "no journal while the session runs"
  dd if=/dev/zero of="$NS/filler" bs=4k >/dev/null 2>&1
  [ "$(stat -f -c %a "$NS")" = 0 ] || fv_fail "the tmpfs is not full"
  fv_keys F10
  fv_wait_text "Quit Editing (y/n) ?"
  fv_type "y"
  fv_wait_re "^Can't Write .* \((disk write error)\) - Try Again \(y/n\) \?"
  echo "asked: $(fv_row 1)"
  # The namespace as the editor's shell holds it, for after the editor.
  NS=/proc/$(ps -o ppid= -p "$pid" | tr -d ' ')/root$MNT
}

# --- Room made, then yes --------------------------------------------------------------------
edit_and_end_on_full_disk Fresh
rm -f "$NS/filler"
fv_type "y"
fv_wait_text "fvedit-rc=0"
fv_wait_prompt
grep -q $'\x11Fresh|' "$NS/$BASE.LNK" || fv_fail "the link was not written after the retry"
[ -e "$NS/$BASE.JNL" ] && fv_fail "the journal was left after the retry"
fv_run "clear; $FV_BIN_DIR/fvdoc check $BASE.DOC && echo check-\$((1 + 1))"
fv_wait_text "check-2"
fv_run "clear"
fv_wait_prompt

# --- No: the run-time error, the journal kept, the next fvedit finishes ---------------------
edit_and_end_on_full_disk Other
fv_type "n"
fv_wait_re "fvedit-rc=[1-9]"
# Nothing might give the terminal back: Ctrl-J runs the line while Enter is still raw.
fv_type "stty sane; tput rmcup; clear"
fv_keys C-j
fv_wait_prompt
[ -e "$NS/$BASE.JNL" ] || fv_fail "the journal was not kept"
grep -q $'\x11Other|' "$NS/$BASE.LNK" && fv_fail "the link file was written on a full disk"
rm -f "$NS/filler"
fv_run "cd '$MNT' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "Choose a Document to Edit"
fv_type "1"
fv_keys Enter
fv_wait_text "Interrupted Session Completed - Press A Key"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_quit_editor
grep -q $'\x11Other|' "$NS/$BASE.LNK" || fv_fail "the kept journal's link was not written"
grep -q $'\x11Fresh|' "$NS/$BASE.LNK" || fv_fail "the first session's link was lost"
[ -e "$NS/$BASE.JNL" ] && fv_fail "the journal was left"
fv_run "$FV_BIN_DIR/fvdoc check $BASE.DOC && echo check-\$((1 + 1))"
fv_wait_text "check-2"
fv_run "exit"
fv_pass

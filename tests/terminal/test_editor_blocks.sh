#!/bin/bash
# A block that holds a text link, moved to another frame in a real terminal: fvnew makes a
# document whose frame 1 links to frame 2; fvedit marks the link's line with Ctrl-K B, End and
# Ctrl-K K, chooses Move and inserts it into frame 3 with Ctrl-K V; the link file then holds
# the link in frame 3's group, and fvread shows it on frame 3 and follows it to frame 2. Last,
# a marking in fvedit shows its rows in reverse video with the MarkBlock indicator, and Esc
# leaves the frame as it was, without a highlight.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

fv_need fvnew fvedit fvread
unset COMSPEC
INST=$FV_WORK/inst
mkdir -p "$INST"

status_row() { fv_row 1 | sed 's/ *$//'; }
body_row() { fv_row $(($1 + 2)) | sed 's/ *$//'; }
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

# --- fvnew: frame 1 with the link Intro to frame 2, frames 2 and 3 ---------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvnew; echo fvnew-rc=\$?"
fv_wait_text "Enter a NON-DOS Name or Description of the Document"
fv_type "Block Story"
fv_keys Enter
fv_wait_text "Enter the PATH (Directory) of where you want the Document to be"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_type "First line"
fv_keys Enter
fv_type "See the Intro here"
fv_wait_text "See the Intro here"
fv_keys Home Right Right Right Right Right Right Right Right F4
fv_wait_text "Establish Text Link (y/n) ?"
fv_type "y"
fv_wait_text "Mark Link - Press F4 To Finish"
fv_keys Right Right Right Right Right F4
fv_wait_text "F5 To Link From ◄Intro►"
fv_keys C-j
fv_wait_text "Frame: 2"
fv_type "Target frame"
fv_keys F5
fv_wait_text "Link Established - Press A Key To Continue"
fv_keys Enter
fv_wait_text "Edit Mode"
fv_keys C-j
fv_wait_text "Frame: 3"
fv_type "Third frame"
fv_wait_text "Third frame"
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvnew-rc=0"
fv_wait_prompt
[ "$(hex "$INST/1.LNK")" = "230d0a314011496e74726f7c320d0a" ] || fv_fail "link file: $(hex "$INST/1.LNK")"
fv_run "clear"
fv_wait_prompt

# --- fvedit: the link's line moves from frame 1 to frame 3 -----------------------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit-rc=\$?"
fv_wait_text "1. Block Story"
fv_type "1"
fv_keys Enter
fv_wait_text "See the ◄Intro► here"
fv_keys Down C-k b
fv_wait_text "MarkBlock"
fv_keys End C-k k
fv_wait_text "Copy     Move     Write"
fv_keys Escape # ignored: only C, M or W ends the choice
sleep 0.3
[ "$(status_row)" = "Copy     Move     Write" ] || fv_fail "the choice ended: $(status_row)"
fv_type "m"
fv_wait_gone "See the ◄Intro► here"
fv_wait_text "Edit Mode"
[ "$(body_row 1)" = "First line" ] || fv_fail "frame 1 row 1: $(body_row 1)"
[ "$(body_row 2)" = "" ] || fv_fail "frame 1 row 2: $(body_row 2)"
fv_keys NPage
fv_wait_text "Frame: 2"
fv_keys NPage
fv_wait_text "Frame: 3"
fv_keys C-k v
fv_wait_text "See the ◄Intro► here"
[ "$(body_row 1)" = "See the ◄Intro► here" ] || fv_fail "frame 3 row 1: $(body_row 1)"
[ "$(body_row 2)" = "Third frame" ] || fv_fail "frame 3 row 2: $(body_row 2)"
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvedit-rc=0"
fv_wait_prompt
# One group, frame 3's: "#", then 3@<17>Intro|2; location record 3 points after the "#".
[ "$(hex "$INST/1.LNK")" = "230d0a334011496e74726f7c320d0a" ] || fv_fail "link file: $(hex "$INST/1.LNK")"
[ "$(hex "$INST/1.LOC")" = "00000000000000000000000003000000" ] ||
  fv_fail "location file: $(hex "$INST/1.LOC")"
fv_run "clear"
fv_wait_prompt

# --- fvread: no link on frame 1 any more; frame 3's link leads to frame 2 --------------------
fv_run "cd '$INST' && $FV_BIN_DIR/fvread; echo fvread-rc=\$?"
fv_wait_text "1. Block Story"
fv_type "1"
fv_keys Enter
fv_wait_text "First line"
case "$(fv_screen)" in *"Intro"*) fv_fail "frame 1 still shows the link" ;; esac
fv_keys NPage
fv_wait_text "Target frame"
fv_keys NPage
fv_wait_text "Third frame"
[ "$(body_row 1)" = "See the ◄Intro► here" ] || fv_fail "reader frame 3 row 1: $(body_row 1)"
fv_keys Enter
fv_wait_text "Target frame"
fv_wait_gone "Third frame"
[ "$(body_row 1)" = "Target frame" ] || fv_fail "followed to: $(body_row 1)"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_wait_prompt
fv_run "clear"
fv_wait_prompt

# --- fvedit: marked rows in reverse video, the indicator, and Esc leaving no highlight ---------
reversed() { # ROW TEXT: the row shows TEXT in reverse video (polled, as the screen settles)
  local deadline=$((SECONDS + 10))
  until case "$(fv_row_sgr "$1")" in *"[47m$2"*) true ;; *) false ;; esac; do
    [ "$SECONDS" -ge "$deadline" ] && fv_fail "row $1 not reversed: $(fv_row_sgr "$1" | cat -v)"
    sleep 0.05
  done
}
fv_run "cd '$INST' && $FV_BIN_DIR/fvedit; echo fvedit2-rc=\$?"
fv_wait_text "1. Block Story"
fv_type "1"
fv_keys Enter
fv_wait_text "First line"
fv_keys C-PgDn
fv_wait_text "Frame: 3"
fv_keys C-k b
fv_wait_text "MarkBlock"
[ "$(fv_row 1 | cut -c47-55)" = "MarkBlock" ] || fv_fail "indicator: $(fv_row 1)"
fv_keys Down
reversed 3 "See the"
case "$(fv_row_sgr 4)" in *"[47mThird"*) fv_fail "row 2 reversed before it is marked" ;; esac
fv_keys Escape
fv_wait_gone "MarkBlock"
sleep 0.3
case "$(fv_row_sgr 3)" in *"[47mSee"*) fv_fail "highlight left after Esc: $(fv_row_sgr 3 | cat -v)" ;; esac
[ "$(body_row 1)" = "See the ◄Intro► here" ] || fv_fail "frame 3 row 1 after Esc: $(body_row 1)"
cursor_row=$(fv_tmux display-message -p -t fv '#{cursor_y}')
[ "$cursor_row" = 3 ] || fv_fail "cursor on screen row $((cursor_row + 1)) after Esc, not 4"
fv_keys F10
fv_wait_text "Quit Editing (y/n) ?"
fv_type "y"
fv_wait_text "fvedit2-rc=0"
fv_wait_prompt
[ "$(hex "$INST/1.LNK")" = "230d0a334011496e74726f7c320d0a" ] || fv_fail "link file: $(hex "$INST/1.LNK")"
fv_pass

#!/bin/bash
# The installed system from the build tree: cmake --install into a temporary prefix, fvdoc
# init and fvdoc compile --register there, fvstart on it; F1 in the reader opens the
# installed help when the installation has none, its topic links work and Esc comes back.
# Every manual page renders with man -l, and the installed help decompiles to sources that
# compile to the same bytes.
. "$(dirname "$0")/lib.sh"
fv_setup xterm-256color

BUILD=$(cd "$FV_BIN_DIR/.." && pwd)
PREFIX=$FV_WORK/prefix
INST=$FV_WORK/inst
unset COMSPEC FV_HELP_DIR
command -v cmake >/dev/null || fv_fail "no cmake"
cmake --install "$BUILD" --prefix "$PREFIX" >"$FV_WORK/install.log" 2>&1 ||
  fv_fail "cmake --install failed: $(tail -5 "$FV_WORK/install.log")"
for p in fvnew fvedit fvread fvinfo fvconv fvstart fvkeys fvdemo fvdoc; do
  [ -x "$PREFIX/bin/$p" ] || fv_fail "no $p installed"
  [ -f "$PREFIX/share/man/man1/$p.1" ] || fv_fail "no manual page for $p"
done
for f in fvread.doc fvread.lnk fvread.loc fvread.ndx fvhelp.doc fvhelp.lnk fvhelp.loc \
  fvhelp.ndx source-format.md; do
  [ -f "$PREFIX/share/folivane/$f" ] || fv_fail "no share/folivane/$f installed"
done

# --- the manual pages ---------------------------------------------------------------------
if command -v man >/dev/null 2>&1; then
  for page in "$PREFIX"/share/man/man1/*.1; do
    name=$(basename "$page" .1)
    out=$(MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>"$FV_WORK/man.err")
    [ -s "$FV_WORK/man.err" ] && fv_fail "man -l $name: $(cat "$FV_WORK/man.err")"
    case "$out" in *NAME*"$name - "*SYNOPSIS*DESCRIPTION*) ;; *) fv_fail "man -l $name: $out" ;; esac
  done
else
  echo "note: man is not installed; the manual pages were not rendered"
fi

# --- the installed help: decompile, compile, the same bytes --------------------------------
mkdir -p "$FV_WORK/again"
for doc in fvread fvhelp; do
  (cd "$FV_WORK" && "$PREFIX/bin/fvdoc" decompile "$PREFIX/share/folivane/$doc.doc" >"$doc.fvs") ||
    fv_fail "decompile $doc"
  "$PREFIX/bin/fvdoc" compile "$FV_WORK/$doc.fvs" -o "$FV_WORK/again" >/dev/null || fv_fail "compile $doc"
  for ext in doc lnk loc ndx; do
    cmp -s "$PREFIX/share/folivane/$doc.$ext" "$FV_WORK/again/$doc.$ext" || fv_fail "$doc.$ext differs"
  done
done

# --- fvdoc init and a registered document ---------------------------------------------------
"$PREFIX/bin/fvdoc" init "$INST" >/dev/null || fv_fail "fvdoc init failed"
[ "$(stat -c %s "$INST/docfiles.fv")" = 411 ] || fv_fail "the new catalogue is not one header record"
[ -f "$INST/FV.CFG" ] && [ -f "$INST/fvread.doc" ] && [ -f "$INST/fvhelp.doc" ] ||
  fv_fail "fvdoc init left out FV.CFG or the help documents"
"$PREFIX/bin/fvdoc" init "$INST" 2>/dev/null && fv_fail "a second init was not refused"
cat >"$FV_WORK/notes.fvs" <<'EOF'
@description My Notes
@frame 1
My notes: the first page
{The second page|2}
@frame 2
The second page
{Back|1}
EOF
(cd "$INST" && "$PREFIX/bin/fvdoc" compile "$FV_WORK/notes.fvs" -o NOTES --register >/dev/null) ||
  fv_fail "compile --register failed"
(cd "$INST" && "$PREFIX/bin/fvdoc" check) || fv_fail "fvdoc check found faults in the new installation"
# From here on the installation has no help documents of its own.
rm -f "$INST"/fvread.* "$INST"/fvhelp.*

# --- fvstart, the document, F1: the installed help -----------------------------------------
mkdir -p "$FV_WORK/elsewhere"
fv_run "cd '$FV_WORK/elsewhere' && FOLV='$INST' '$PREFIX/bin/fvstart'; echo fvstart-rc=\$?"
fv_wait_text "Documents Entered So Far"
fv_wait_text "1. My Notes"
fv_type "1"
fv_keys Enter
fv_wait_text "My notes: the first page"
fv_keys F1
fv_wait_text "Folivane Reader Help"
[ "$(fv_row 3)" = "Folivane Reader Help                                      Esc leaves the help" ] ||
  fv_fail "help frame 1: $(fv_row 3)"
# The first link of the contents is highlighted; Enter follows it to its topic.
fv_keys Enter
fv_wait_text "Reading a document"
fv_wait_gone "Links and how to follow them"
# The topic's first link leads on to the next topic.
fv_keys Enter
fv_wait_text "Links and how to follow them"
fv_keys Escape
fv_wait_text "My notes: the first page"
fv_wait_gone "Folivane Reader Help"
fv_keys Enter
fv_wait_text "The second page"
fv_keys Escape
fv_wait_text "fvstart-rc=0"
fv_wait_prompt

# --- without any help: the reader says so ---------------------------------------------------
fv_run "cd '$INST' && FV_HELP_DIR= '$PREFIX/bin/fvread' NOTES/notes.doc; echo fvread-rc=\$?"
fv_wait_text "My notes: the first page"
fv_keys F1
fv_wait_text "Unable to access help file FVREAD.DOC - Press A Key To Continue"
fv_keys Enter
fv_wait_text "My notes: the first page"
fv_keys Escape
fv_wait_text "fvread-rc=0"
fv_pass

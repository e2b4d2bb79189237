#!/bin/bash
# The Debian package: bash tests/package/test_package.sh DEB_OR_FOLDER. Unpacks the .deb with
# dpkg-deb -x, checks its files, and from the unpacked programs runs fvdoc init in a new folder
# and reads the installation's help with fvread in tmux. With FV_PACKAGE_INSTALL=1 and as
# root it also installs the package with dpkg -i, does the same with the installed programs,
# removes it with dpkg -r and checks that nothing of it is left.
. "$(dirname "$0")/../terminal/lib.sh"
deb=${1:?usage: test_package.sh DEB_OR_FOLDER}
if [ -d "$deb" ]; then
  found=("$deb"/folivane_*.deb)
  deb=${found[0]}
fi
[ -f "$deb" ] || { echo "FAIL: no folivane_*.deb in ${1}"; exit 1; }
case "$(basename "$deb")" in
  folivane_*_"$(dpkg --print-architecture)".deb) ;;
  *) echo "FAIL: the package's name $(basename "$deb")"; exit 1 ;;
esac
FV_BIN_DIR=/nonexistent fv_setup xterm-256color
unset COMSPEC FV_HELP_DIR FOLV

ROOT=$FV_WORK/root
dpkg-deb -x "$deb" "$ROOT" || fv_fail "dpkg-deb -x"
programs="fvnew fvedit fvread fvinfo fvconv fvstart fvkeys fvdemo fvdoc"
expect_files() { # PREFIX: every file the package must hold under it
  local p
  for p in $programs; do
    [ -x "$1/bin/$p" ] || fv_fail "no $1/bin/$p"
    [ -f "$1/share/man/man1/$p.1.gz" ] || fv_fail "no manual page $p.1.gz"
  done
  for p in fvread.doc fvread.lnk fvread.loc fvread.ndx fvhelp.doc source-format.md; do
    [ -f "$1/share/folivane/$p" ] || fv_fail "no share/folivane/$p"
  done
  for p in copyright changelog.gz; do
    [ -f "$1/share/doc/folivane/$p" ] || fv_fail "no share/doc/folivane/$p"
  done
}
expect_files "$ROOT/usr"
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || fv_fail "Depends: $(dpkg-deb -f "$deb" Depends)"

# fvdoc init from PREFIX/bin, then fvread of the installation's help in the terminal.
init_and_read() { # BIN_DIR FOLDER
  "$1/fvdoc" init "$2" >/dev/null || fv_fail "$1/fvdoc init $2"
  [ -f "$2/docfiles.fv" ] && [ -f "$2/fvread.doc" ] || fv_fail "fvdoc init wrote no installation"
  fv_run "cd '$2' && $1/fvread fvread.doc; echo fvread-rc=\$?"
  fv_wait_text "Folivane Reader Help"
  fv_wait_text "Esc leaves the help"
  fv_keys PPage
  fv_wait_re "Frame [0-9]+ of [0-9]+"
  fv_keys Escape
  fv_wait_text "fvread-rc=0"
  fv_run "clear"
  fv_wait_prompt
}
init_and_read "$ROOT/usr/bin" "$FV_WORK/unpacked"

if [ "${FV_PACKAGE_INSTALL:-}" = 1 ]; then
  [ "$(id -u)" -eq 0 ] || fv_fail "FV_PACKAGE_INSTALL=1 needs root for dpkg -i"
  if dpkg-query -W -f='${Status}' folivane 2>/dev/null | grep -q "install ok installed"; then
    fv_fail "folivane is installed already; this test does not replace it"
  fi
  dpkg -i "$deb" >"$FV_WORK/dpkg.log" 2>&1 || fv_fail "dpkg -i: $(tail -5 "$FV_WORK/dpkg.log")"
  files=$(dpkg -L folivane | grep -v '^/usr$\|^/usr/share$\|^/usr/bin$\|^/usr/share/man$\|^/usr/share/man/man1$\|^/usr/share/doc$\|^/\.$')
  expect_files /usr
  init_and_read /usr/bin "$FV_WORK/installed"
  dpkg -r folivane >"$FV_WORK/dpkg.log" 2>&1 || fv_fail "dpkg -r: $(tail -5 "$FV_WORK/dpkg.log")"
  for f in $files; do
    [ -e "$f" ] && fv_fail "left behind after dpkg -r: $f"
  done
  echo "installed with dpkg -i and removed with dpkg -r: nothing left"
else
  echo "note: dpkg -i / dpkg -r not run (FV_PACKAGE_INSTALL=1 as root asks for them)"
fi
fv_pass

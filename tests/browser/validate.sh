#!/bin/bash
# Every page of fvdoc html checked as valid HTML5 (validate.py: html5lib and tidy): the site of
# the demo with the 12-frame fixture registered, and a site of a document outside any catalogue
# whose index is empty and whose frames hold every byte. Skipped, and says so, where a
# validator is missing (scripts/setup.sh installs python3-html5lib and tidy).
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${FV_BIN_DIR:?FV_BIN_DIR names the built programs}"
# Debian's python3 first: the package installs html5lib for it, not for another python.
python=""
for p in /usr/bin/python3 python3; do
  if "$p" -c 'import html5lib' 2>/dev/null; then python=$p; break; fi
done
if [ -z "$python" ]; then
  echo "SKIPPED: no html5lib (apt-get install python3-html5lib, or scripts/setup.sh)"
  exit 77
fi
command -v tidy >/dev/null || { echo "SKIPPED: no tidy (apt-get install tidy, or scripts/setup.sh)"; exit 77; }
W=$(mktemp -d "${TMPDIR:-/tmp}/fvvalid.XXXXXX")
trap 'rm -rf "$W"' EXIT
B=$FV_BIN_DIR
"$B/fvdemo" "$W/inst" >/dev/null || { echo "FAIL: fvdemo"; exit 1; }
(cd "$W/inst" && "$B/fvdoc" compile "$here/fixture.fvs" -o FIX --register >/dev/null &&
  "$B/fvdoc" html -o "$W/site" >/dev/null) || { echo "FAIL: the demo's site"; exit 1; }
# Every byte as text, markup in the frame text and the link texts, an empty index.
mkdir "$W/lone"
{
  echo '@frame 1'
  for row in 0 1 2 3; do
    for col in $(seq 0 63); do printf '\\x%02X' $((row * 64 + col)); done
    echo
  done
  echo "<script>alert(1)</script> & \"q\" {Two|2} {=Not Here} {Run \"it\"|!echo \"<b>\" & 'x'}"
  echo '@frame 2'
  echo '{Back|1} -- <!-- ]]>'
} >"$W/lone/odd.fvs"
(cd "$W/lone" && "$B/fvdoc" compile odd.fvs -o ODD >/dev/null && : >ODD/odd.ndx &&
  "$B/fvdoc" html -o "$W/lone-site" ODD/odd.doc >/dev/null) || { echo "FAIL: the lone site"; exit 1; }
"$python" "$here/validate.py" "$W"/site/*.html "$W"/lone-site/*.html || { echo "FAIL: not valid HTML5"; exit 1; }
echo "PASS: every page valid HTML5"

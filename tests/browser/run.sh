#!/bin/bash
# The browser test: the demo installation with the 12-frame fixture registered, as a site
# from fvdoc html, opened in the system chromium (site_test.js). Skipped, and says so, where
# chromium or node is missing (scripts/setup.sh installs chromium).
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${FV_BIN_DIR:?FV_BIN_DIR names the built programs}"
chromium=${FV_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
  echo "SKIPPED: no chromium (apt-get install chromium, or scripts/setup.sh)"
  exit 77
fi
command -v node >/dev/null || { echo "SKIPPED: no node"; exit 77; }
W=$(mktemp -d "${TMPDIR:-/tmp}/fvsite.XXXXXX")
trap 'rm -rf "$W"' EXIT
B=$FV_BIN_DIR
"$B/fvdemo" "$W/inst" >/dev/null || { echo "FAIL: fvdemo"; exit 1; }
cd "$W/inst" || exit 1
"$B/fvdoc" compile "$here/fixture.fvs" -o FIX --register >/dev/null || { echo "FAIL: compile"; exit 1; }
"$B/fvdoc" html -o "$W/site" >/dev/null || { echo "FAIL: fvdoc html"; exit 1; }
# What each page must show: the source of its document.
mkdir "$W/sources"
"$B/fvdoc" decompile 1 >"$W/sources/tour.fvs" && "$B/fvdoc" decompile 2 >"$W/sources/light.fvs" &&
  "$B/fvdoc" decompile 3 >"$W/sources/programs.fvs" && "$B/fvdoc" decompile 4 >"$W/sources/fixture.fvs" ||
  { echo "FAIL: decompile"; exit 1; }
node "$here/site_test.js" "$chromium" "$W/site" "$W/sources" "${FV_SCREENSHOT:-$W/shot.png}"

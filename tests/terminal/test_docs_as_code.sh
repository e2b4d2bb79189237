#!/bin/bash
# An installation kept in git as sources: fvdemo writes one, fvdoc export puts it in a git
# repository, one word changed in a document shows in git diff as one changed line of one
# source, and fvdoc build of the repository gives the changed installation byte for byte.
set -u
fail() { echo "FAIL: $*"; exit 1; }
: "${FV_BIN_DIR:?FV_BIN_DIR names the built programs}"
command -v git >/dev/null || { echo "SKIP: git is not installed"; exit 0; }
W=$(mktemp -d "${TMPDIR:-/tmp}/fvgit.XXXXXX")
trap 'rm -rf "$W"' EXIT
B=$FV_BIN_DIR
g() { git -C "$W/repo" -c user.name=t -c user.email=t@example.invalid "$@"; }

"$B/fvdemo" "$W/inst" >/dev/null || fail "fvdemo"
(cd "$W/inst" && "$B/fvdoc" export ../repo >/dev/null) || fail "export"
g init -q && g add -A && g commit -q -m demo || fail "git"

# One word of the story changed, the way a writer would: in its source, built again.
cp -r "$W/repo" "$W/edit"
sed -i 's/a girl with a basket/a boy with a basket/' "$W/edit/light.fvs"
"$B/fvdoc" build "$W/edit" -o "$W/changed" >/dev/null || fail "build of the edit"
(cd "$W/changed" && "$B/fvdoc" export ../repo >/dev/null) || fail "export of the change"
stat=$(g diff --numstat)
[ "$stat" = "$(printf '1\t1\tlight.fvs')" ] || fail "git diff --numstat: $stat"
g diff -U0 | grep -q '^+The boat held a boy with a basket' || fail "diff: $(g diff)"

# The repository builds the changed installation exactly.
"$B/fvdoc" build "$W/repo" -o "$W/rebuilt" >/dev/null || fail "build of the repository"
diff -r "$W/changed" "$W/rebuilt" >/dev/null || fail "rebuilt installation differs"
# And the first commit gives the first installation.
g stash -q && "$B/fvdoc" build "$W/repo" -o "$W/first" >/dev/null || fail "build of the first"
diff -r "$W/inst" "$W/first" >/dev/null || fail "first installation differs: $(diff -r "$W/inst" "$W/first")"
echo "PASS: docs as code"

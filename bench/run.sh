#!/usr/bin/env bash
# Runs the benchmarks of a build made with -DFV_BENCH=ON: bench/run.sh <build dir>.
# Every benchmark runs ours and its peers by turns in each repetition (FV_BENCH_REPS, at least
# 7) and compares their medians; the table of the whole run comes last. Nothing here asserts
# a time. The sizes: FV_BENCH_FRAMES, FV_BENCH_INDEX_LINES, FV_BENCH_DELETE_FRAMES,
# FV_BENCH_LINK_FRAMES, FV_BENCH_SOURCE_FRAMES, FV_BENCH_MAP_FRAMES (see each program).
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(dirname "$0")
if [ ! -x "$build/fv_bench" ]; then
  echo "no $build/fv_bench: configure the build with -DFV_BENCH=ON" >&2
  exit 1
fi
table=$(mktemp "${TMPDIR:-/tmp}/fvbench.XXXXXX")
trap 'rm -f "$table"' EXIT
export FV_BENCH_TABLE=$table

section() { printf '\n== %s\n' "$1"; }
section "fvconv, the reader's searches and the editor's text search"
"$build/fv_bench"
section "the index: the editor's merge against sort -m, its list browsed to the end"
"$build/index_bench"
section "the editor's link-file session end against cp"
"$build/link_session_bench"
section "frame deletion against cp"
"$build/frames_bench"
section "the reader's frame map of 100,000 frames: kept bytes and its first rows"
"$build/frame_map_bench"
section "documents as text: fvdoc against cp"
"$build/source_bench"
section "the search of every document: fvdoc grep and the reader's S against grep -rci"
"$build/search_all_bench"
section "the site: fvdoc html against fvdoc decompile, and its peak memory"
"$build/html_bench"
section "bytes the editor writes to a real terminal per key"
bash "$here/editor_keys.sh" "$(cd "$build/bin" && pwd)" || true

reps=${FV_BENCH_REPS:-7}
[ "$reps" -ge 7 ] 2>/dev/null || reps=7
printf '\n== the whole run: medians of %s alternating runs (ours / peer)\n' "$reps"
awk -F'\t' '
  { for (i = 1; i <= 5; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    split("what|ours|peer|ratio|goal", head, "|")
    for (i = 1; i <= 5; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
    printf "%-*s | %*s | %*s | %*s | %s\n", w[1], head[1], w[2], head[2], w[3], head[3], w[4], head[4], head[5]
    for (r = 1; r <= NR; r++)
      printf "%-*s | %*s | %*s | %*s | %s\n", w[1], cell[r, 1], w[2], cell[r, 2], w[3], cell[r, 3], w[4], cell[r, 4], cell[r, 5]
  }' "$table"

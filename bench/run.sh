#!/usr/bin/env bash
# Runs the benchmarks of a build made with -DFV_BENCH=ON: bench/run.sh <build dir>.
# Every ratio compares times measured in this same run; nothing here asserts a time.
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR}
bin="$build/fv_bench"
if [ ! -x "$bin" ]; then
  echo "no $bin: configure the build with -DFV_BENCH=ON" >&2
  exit 1
fi
# Bytes written to a real terminal per key in the editor.
bash "$(dirname "$0")/editor_keys.sh" "$(cd "$build/bin" && pwd)" || true
"$bin" "${@:2}"
# The editor's link-file session end against cp of the same files.
if [ -x "$build/link_session_bench" ]; then
  "$build/link_session_bench" "${@:2}"
fi
# Frame deletion: fvedit's Ctrl-F7 on a 10,000-frame document against cp of its frame file.
if [ -x "$build/frames_bench" ]; then
  "$build/frames_bench" "${@:2}"
fi
# The index: fvedit merging 100 terms into a 1,000,000-line index against sort -m, and its index list browsed to the end.
if [ -x "$build/index_bench" ]; then "$build/index_bench" "${@:2}"; fi
# Documents as text: fvdoc compile and decompile of a 100,000-frame document against cp of
# its files.
if [ -x "$build/source_bench" ]; then
  "$build/source_bench" "${@:2}"
fi

#!/usr/bin/env bash
# Runs fuzz targets over their seed corpora, each for SECONDS:
#   bash fuzz/run.sh BUILD_DIR SECONDS [TARGET...]     (every target when none is named)
# New inputs are kept in BUILD_DIR/fuzz-corpus/TARGET (the seeds in the tree are only read),
# a crash leaves its input in BUILD_DIR/fuzz-artifacts/ and ends the script with failure.
# Prints the executions of each target as it ends. FV_FUZZ_SEED fixes the fuzzer's random
# seed (the short runs of `make test` use 1, so a run explores the same inputs every time).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("$(basename "$f" | sed 's/^fuzz_//')")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  work="$build/fuzz-corpus/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$work" "$(dirname "$log")"
  # Leak checks stay on; a slow input (over 10 s) counts as a hang.
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -seed="${FV_FUZZ_SEED:-0}" -artifact_prefix="$artifacts/$t-" "$work" "$here/corpus/$t" \
    >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -ne 0 ]; then
    failed=1
    echo "fuzz_$t FAILED (exit $rc); its log, $log, ends:" >&2
    tail -n 60 "$log" >&2
  fi
  printf '%-16s %12s executions in %ss%s\n' "$t" "${execs:-?}" "$seconds" \
    "$([ $rc -ne 0 ] && echo '  FAILED')"
done
exit $failed

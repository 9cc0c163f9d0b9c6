#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh SECONDS [TARGET...]   (FUZZ_RUNS=N stops each after N executions instead)
# Seeds come from fuzz/corpus/<target>/ and are only read; what a run finds goes to
# build-fuzz/corpus/<target>/, and a crashing input to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" -- --no-print-directory

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}

limit=(-max_total_time="$seconds")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")

status=0
passed=0
failed=0
mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work" "fuzz/corpus/$t"
  echo "== $t"
  log="$build/findings/$t.log"
  # fuzz/<target>.options: extra libFuzzer flags for that target, one a line, # for comments.
  extra=()
  [ -f "fuzz/$t.options" ] && mapfile -t extra < <(grep -v '^#' "fuzz/$t.options" | grep -v '^$')
  if "$build/fuzz/$t" "${limit[@]}" "${extra[@]}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    echo "   ok: ${execs:-?} executions${secs:+ in ${secs} s}, no finding"
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    echo "   FINDING (log: $log)"
    grep -E 'FUZZ CHECK FAILED|ERROR: |runtime error|SUMMARY' -A3 "$log" | head -30 || true
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status

#!/usr/bin/env bash
# usage: bench/test_run_bench.sh [BUILD_DIR [JOBS [ROUNDS]]]
# Times the plain test run (ctest over BUILD_DIR, JOBS at a time) against its floor: the same
# test programs each run whole, JOBS at a time. The two alternate, ROUNDS times each, and the
# medians are printed with their ratio.
set -euo pipefail
build=${1:-build}
jobs=${2:-2}
rounds=${3:-3}
[ -f "$build/CTestTestfile.cmake" ] || {
  echo "test_run_bench: no tests in $build (configure and build it first)" >&2
  exit 2
}
export QT_QPA_PLATFORM=offscreen

# The test programs, as ctest starts them, each once.
mapfile -t programs < <(ctest --test-dir "$build" --show-only=json-v1 | tr -d ' \n' |
  grep -o '"command":\["[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/' | sort -u)
[ ${#programs[@]} -gt 0 ] || {
  echo "test_run_bench: ctest lists no test in $build" >&2
  exit 2
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_ctest() {
  ctest --test-dir "$build" -j "$jobs" >/dev/null 2>&1 || {
    echo "test_run_bench: the ctest run failed" >&2
    exit 1
  }
}
run_whole() {
  printf '%s\0' "${programs[@]}" |
    (cd "$build/tests" && xargs -0 -P "$jobs" -I{} sh -c '"$1" >/dev/null 2>&1' sh {}) || {
    echo "test_run_bench: a test program failed when run whole" >&2
    exit 1
  }
}

ctest_times=()
whole_times=()
for ((r = 1; r <= rounds; r++)); do
  t0=$(now); run_ctest; t1=$(now); run_whole; t2=$(now)
  ctest_times+=("$(elapsed "$t0" "$t1")")
  whole_times+=("$(elapsed "$t1" "$t2")")
  echo "round $r: ctest ${ctest_times[-1]} s, programs whole ${whole_times[-1]} s"
done
c=$(median "${ctest_times[@]}")
w=$(median "${whole_times[@]}")
echo "plain test run (ctest -j $jobs):                 $c s"
echo "floor: the ${#programs[@]} test programs whole, $jobs at a time: $w s"
awk -v c="$c" -v w="$w" 'BEGIN { printf "ratio: %.2f\n", c / w }'

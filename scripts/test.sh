#!/usr/bin/env bash
# Builds everything and runs every test: first a normal build, then a Release
# compile of everything, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short bounded run of each fuzz target.
# Fails on the first failing test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
quorlin_install_deps
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

run_suite() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

echo "== unit and end-to-end tests"
run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# bench.sh and package.sh build in Release, where GCC warns of things the
# other builds do not see: compile everything, tests and benchmarks included.
echo "== Release compile of everything"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" -j"$jobs"

echo "== the same under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORLIN_SANITIZE=ON -DQUORLIN_BENCH=OFF

if [ -x "$root/fuzz/run.sh" ]; then
  echo "== fuzz targets, bounded"
  "$root/fuzz/run.sh" 60
fi
echo "All tests passed."

#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, then the benchmark scripts in
# bench/ (the executable ones; the others are helpers they source).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
quorlin_install_deps
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=ON -DQUORLIN_BENCH=ON \
      -DQUORLIN_PACKAGE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
"$build/bench/quorlin_bench" "$@"
# The window's views, when Qt is built in: offscreen, no display needed.
[ -x "$build/bench/quorlin_ui_bench" ] && QT_QPA_PLATFORM=offscreen "$build/bench/quorlin_ui_bench" "$@"
for script in "$root"/bench/*.sh; do
  [ -x "$script" ] && "$script" "$build"
done
exit 0

#!/usr/bin/env bash
# Object file readers against srec_cat and objcopy on the same files: 1 MiB and
# 2 MiB of random data as Intel HEX, S-record (S2), TI-TXT and binary. Prints
# MB/s of file text (MB = 10^6 bytes) per tool, best of several runs each.
# Usage: bench/readers.sh [build-dir]  (a Release build with quorlin_bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
if [ ! -x "$build/bench/quorlin_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_WITH_QT=OFF >/dev/null
  cmake --build "$build" --target quorlin_bench
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for label in 1M 2M; do
  size=$((${label%M} * 1048576))
  head -c "$size" /dev/urandom >"$work/data_$label.bin"
  srec_cat "$work/data_$label.bin" -binary -o "$work/data_$label.hex" -intel
  # No count record: past 65535 records srec_cat writes S6, which the reader reports as code 2.
  srec_cat "$work/data_$label.bin" -binary -o "$work/data_$label.mot" -motorola -disable=data-count
  srec_cat "$work/data_$label.bin" -binary -o "$work/data_$label.txt" -ti-txt
done

# Best wall time in seconds of a command over 5 runs.
best_time() {
  local best=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
mbps() { awk -v bytes="$1" -v ns="$2" 'BEGIN { printf "%.0f", bytes / (ns / 1e9) / 1e6 }'; }

declare -A srec_format=([hex]=-intel [mot]=-motorola [txt]=-ti-txt [bin]=-binary)
declare -A objcopy_format=([hex]=ihex [mot]=srec [bin]=binary)

QUORLIN_BENCH_OBJDIR="$work" "$build/bench/quorlin_bench" --benchmark_filter='^ObjectFileLoad/' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null >"$work/ours.csv"

printf "%-12s %12s %14s %14s %14s\n" "file" "text bytes" "quorlin MB/s" "srec_cat MB/s" "objcopy MB/s"
for label in 1M 2M; do
  for extension in hex mot txt bin; do
    file="$work/data_$label.$extension"
    bytes=$(stat -c %s "$file")
    # Google Benchmark reports bytes_per_second of the median run, in wall time like the tools.
    ours=$(awk -F, -v name="\"ObjectFileLoad/$label.${extension}/real_time_median\"" \
      '$1 == name { printf "%.0f", $6 / 1e6 }' "$work/ours.csv")
    srec=$(mbps "$bytes" "$(best_time srec_cat "$file" "${srec_format[$extension]}" -o "$work/out.bin" -binary)")
    objc="n/a"
    if [ -n "${objcopy_format[$extension]:-}" ]; then
      objc=$(mbps "$bytes" "$(best_time objcopy -I "${objcopy_format[$extension]}" -O binary "$file" "$work/out.bin")")
    fi
    printf "%-12s %12d %14s %14s %14s\n" "data_$label.$extension" "$bytes" "${ours:-?}" "$srec" "$objc"
  done
done

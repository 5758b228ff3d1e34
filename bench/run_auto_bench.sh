#!/usr/bin/env bash
# quorlin-cli run auto on 10 quorlin-sim programmers paced at the real wire
# rate (1,000,000 baud, 11 bits a byte), for a full 128 KB MSPM0G3507xx image
# and a full 256 KB MSP430F5438x image. Prints the wire time bound of the
# bytes the busiest line carried, as the simulator counted them, beside the
# time that line was busy, the whole run's wall time and the PC's CPU time;
# then the same unpaced, as PC CPU time per 4 KB block.
# Usage: bench/run_auto_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/sim_bench_lib.sh"
sim_bench_init "${1:-"$root/build"}"

make_image 0x0000 131072 "$work/mspm0.txt"
make_image 0x5C00 262144 "$work/msp430.txt"

run_case() {  # label chip file pace settings... ; prints "good wall user sys"
  local label=$1 chip=$2 file=$3 pace=$4
  shift 4
  local dir="$work/$label"
  start_sims "$dir" --chip "$chip" $pace
  local times
  times=$(timed_cli "$dir" run --program-dir "$dir" --chip "$chip" --file "$file" --json "$@" auto)
  stop_sims
  echo "$(grep -c '"Outcome": "good"' "$dir/out.json" || true) $times"
}

report() {  # label chip file settings...
  local label=$1 chip=$2 file=$3
  shift 3
  read -r good wall user sys < <(run_case "$label" "$chip" "$file" --wire-rate "$@")
  local nbytes busy
  read -r nbytes busy < <(wire_figures "$work/$label")
  report_paced "$label" "$good" "$nbytes" "$busy" "$wall" "$(python3 -c "print($user + $sys)")"
  read -r good wall user sys < <(run_case "$label-unpaced" "$chip" "$file" "" "$@")
  python3 - "$label" "$good" "$wall" "$user" "$sys" "$(stat -c %s "$file.bin")" <<'PY'
import sys
label, good, wall, user, sys_, size = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
blocks = 10 * size // 4096
print(f"{label} unpaced: {good}/10 good; wall {wall:.2f} s; PC CPU {(user+sys_)*1e6/blocks:.0f} us per 4 KB block "
      f"({blocks} blocks, start-up and file load included)")
PY
}

report MSPM0G3507xx-128K MSPM0G3507xx "$work/mspm0.txt" --set CheckBoxFuse=0 --set ChkBoxEnInfoEP=1
report MSP430F5438x-256K MSP430F5438x "$work/msp430.txt"

#!/usr/bin/env bash
# quorlin-cli run auto on 10 quorlin-sim programmers paced at the real wire
# rate (1,000,000 baud, 11 bits a byte), for a full 128 KB MSPM0G3507xx image
# and a full 256 KB MSP430F5438x image. Prints the wall time beside the wire
# time bound of the bytes one channel exchanges (every step waits for its
# answer, the ten wires run side by side), and the PC's CPU time; then the
# same unpaced, as PC CPU time per 4 KB block.
# Usage: bench/run_auto_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cli="$build/src/cli/quorlin-cli"
sim="$build/src/sim/quorlin-sim"
work=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A TI-TXT file of random bytes: make_image START SIZE FILE
make_image() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys
start, size, path = int(sys.argv[1], 0), int(sys.argv[2], 0), sys.argv[3]
data = os.urandom(size)
with open(path, "w") as f:
    f.write("@%X\n" % start)
    for i in range(0, size, 16):
        f.write(" ".join("%02X" % b for b in data[i:i + 16]) + "\n")
    f.write("q\n")
with open(path + ".bin", "wb") as f:
    f.write(data)
PY
}

# Bytes one channel exchanges in an automatic run and their wire time in ms:
# wire_bound IMAGE.bin DRIVER_PIECE NONMAIN_WRITE
wire_bound() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
piece, nonmain = int(sys.argv[2]), sys.argv[3] == "1"
frame = lambda payload, escapes=0: 1 + 8 + payload + 2 + escapes + 1 + 5  # delimiters, header, check, padding
status_reply = frame(2)
sent = received = 0
sent += frame(128 + piece); received += status_reply                      # erase
for at in range(0, len(data), 4096):                                      # program, block by block
    block = data[at:at + 4096]
    escapes = block.count(0xC0) + block.count(0xDB)
    sent += frame(96 + 4096 + (32 + piece if piece else 0), escapes); received += status_reply
sent += frame(128 + piece); received += frame(16)                         # verify
if nonmain:
    sent += frame(1152 + piece); received += status_reply                 # NONMAIN write
total = sent + received
print(total, "%.0f" % (total * 11 / 1000.0))
PY
}

"$cli" make-driver --out "$work/driver.qdr" >/dev/null
make_image 0x0000 131072 "$work/mspm0.txt"
make_image 0x5C00 262144 "$work/msp430.txt"

run_case() {  # label chip file pace nonmain-settings...
  local label=$1 chip=$2 file=$3 pace=$4
  shift 4
  local dir="$work/$label"
  mkdir -p "$dir/OrvaneDRVs"
  cp "$work/driver.qdr" "$dir/OrvaneDRVs/MSPM0LXFDRV.QDR"
  "$sim" --count 10 --program-dir "$dir" --chip "$chip" $pace >"$dir/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -s "$dir/ConfigFxz.ini" ] && break; sleep 0.1; done
  /usr/bin/time -f "%e %U %S" -o "$dir/time" "$cli" run --program-dir "$dir" --chip "$chip" --file "$file" \
    --json "$@" auto >"$dir/out.json" 2>"$dir/err" || true
  kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=""
  local good
  good=$(grep -c '"Outcome": "good"' "$dir/out.json" || true)
  read -r wall user sys <"$dir/time"
  echo "$label $good $wall $user $sys"
}

report() {  # label chip file driver-piece nonmain settings...
  local label=$1 chip=$2 file=$3 piece=$4 nonmain=$5
  shift 5
  read -r bytes bound_ms < <(wire_bound "$file.bin" "$piece" "$nonmain")
  read -r _ good wall user sys < <(run_case "$label" "$chip" "$file" --wire-rate "$@")
  local cpu
  cpu=$(python3 -c "print('%.2f' % ($user + $sys))")
  python3 - "$label" "$good" "$bytes" "$bound_ms" "$wall" "$cpu" <<'PY'
import sys
label, good, nbytes, bound_ms, wall, cpu = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
print(f"{label}: {good}/10 good; {nbytes} bytes per channel, wire bound {bound_ms/1000:.2f} s; "
      f"wall {wall:.2f} s = {wall*1000/bound_ms:.3f} x bound; PC CPU {cpu:.2f} s = {100*cpu/wall:.2f}% of one core")
PY
  read -r _ good wall user sys < <(run_case "$label-unpaced" "$chip" "$file" "" "$@")
  python3 - "$label" "$good" "$wall" "$user" "$sys" "$(stat -c %s "$file.bin")" <<'PY'
import sys
label, good, wall, user, sys_, size = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
blocks = 10 * size // 4096
print(f"{label} unpaced: {good}/10 good; wall {wall:.2f} s; PC CPU {(user+sys_)*1e6/blocks:.0f} us per 4 KB block "
      f"({blocks} blocks, start-up and file load included)")
PY
}

# The MSPM0 program piece of the demo driver: 4096 data bytes cut in five.
report MSPM0G3507xx-128K MSPM0G3507xx "$work/mspm0.txt" 820 1 --set CheckBoxFuse=0 --set ChkBoxEnInfoEP=1
report MSP430F5438x-256K MSP430F5438x "$work/msp430.txt" 0 0

#!/usr/bin/env bash
# quorlin-cli run download of a full 128 KB MSPM0G3507xx image with its data
# flash (a project file with the data-flash step) to 10 quorlin-sim
# programmers paced at the real wire rate (1,000,000 baud, 11 bits a byte).
# Prints the wire time bound of the bytes the busiest line carried, as the
# simulator counted them, beside the time that line was busy and the whole
# run's wall time.
# Usage: bench/run_download_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/sim_bench_lib.sh"
sim_bench_init "${1:-"$root/build"}"

make_image 0x0000 131072 "$work/mspm0.txt"
"$cli" save-project --chip MSPM0G3507xx --file "$work/mspm0.txt" --out "$work/mspm0.POV" >/dev/null
# Only a project file sets the data-flash step: set its flag bit and mend the
# file's byte sum.
python3 - "$work/mspm0.POV" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = len(data) - 260  # the sum, then 256 bytes it does not cover
assert int.from_bytes(data[at:at + 4], "little") == sum(data[:at]) & 0xFFFFFFFF
data[256] |= 0x08
data[at:at + 4] = (sum(data[:at]) & 0xFFFFFFFF).to_bytes(4, "little")
open(path, "wb").write(data)
PY

dir="$work/download"
start_sims "$dir" --wire-rate
read -r wall user sys < <(timed_cli "$dir" run --program-dir "$dir" --project "$work/mspm0.POV" --json download)
stop_sims
good=$(grep -c '"Download Success!"' "$dir/out.json" || true)
data_flash=$(grep -c '"Download Data Flash......."' "$dir/out.json" || true)
[ "$data_flash" -eq 10 ] || echo "warning: $data_flash of 10 channels downloaded the data flash" >&2
read -r nbytes busy < <(wire_figures "$dir")
report_paced MSPM0G3507xx-128K-download "$good" "$nbytes" "$busy" "$wall" "$(python3 -c "print($user + $sys)")"

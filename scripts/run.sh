#!/usr/bin/env bash
# Builds the program and starts it. With no argument it runs the demo: a
# program folder with a flash driver file, a firmware file and two sample
# object files (demo_msp430f5529.hex, demo_mspm0g3507.hex), four simulated
# programmers at the real link's speed, and the window on that folder, its
# title saying that the programmers are simulated. --no-demo uses the real
# ports and the program's own folder. Other arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
quorlin_install_deps

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorlin quorlin-cli quorlin-sim

demo=1
args=()
for a in "$@"; do
  if [ "$a" = "--no-demo" ]; then demo=0; else args+=("$a"); fi
done

program=("$build/src/ui/quorlin")
if [ "$demo" = 1 ]; then
  demo_dir=$(mktemp -d /tmp/quorlin-demo.XXXXXX)
  cli="$build/src/cli/quorlin-cli"
  mkdir -p "$demo_dir/OrvaneDRVs"
  python3 "$root/scripts/demo_files.py" "$demo_dir"
  "$cli" make-driver --out "$demo_dir/OrvaneDRVs/MSPM0LXFDRV.QDR" >/dev/null
  "$cli" make-firmware --out "$demo_dir/QuorlinX.FWR" --image "$demo_dir/firmware_image.bin" --end 0xFFFF >/dev/null
  "$build/src/sim/quorlin-sim" --count 4 --program-dir "$demo_dir" --wire-rate &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -rf "$demo_dir"' EXIT
  for _ in $(seq 50); do [ -f "$demo_dir/ConfigFxz.ini" ] && break; sleep 0.1; done
  echo "Demo folder $demo_dir: four simulated programmers; load demo_msp430f5529.hex or demo_mspm0g3507.hex."
  program+=(--program-dir "$demo_dir" --simulated)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the window on a virtual X server (xvfb-run)."
  xvfb-run -a "${program[@]}" "${args[@]}"
else
  "${program[@]}" "${args[@]}"
fi

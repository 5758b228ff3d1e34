#!/usr/bin/env bash
# Builds the program and starts it. With no programmers attached it serves
# three simulated ones on pseudo-terminals so the window has something to find;
# pass --no-demo to use the real ports. Other arguments go to the program.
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
if [ "$demo" = 1 ] && [ -x "$build/src/sim/quorlin-sim" ]; then
  demo_dir=$(mktemp -d /tmp/quorlin-demo.XXXXXX)
  "$build/src/sim/quorlin-sim" --count 3 --program-dir "$demo_dir" --wire-rate &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -rf "$demo_dir"' EXIT
  for _ in $(seq 50); do [ -f "$demo_dir/ConfigFxz.ini" ] && break; sleep 0.1; done
  program+=(--program-dir "$demo_dir")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the window on a virtual X server (xvfb-run)."
  xvfb-run -a "${program[@]}" "${args[@]}"
else
  "${program[@]}" "${args[@]}"
fi

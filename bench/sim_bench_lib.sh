# Shared by the benchmark scripts that time quorlin-cli run on quorlin-sim
# programmers; sourced, not run. Sets cli, sim and work (a scratch folder
# removed on exit) from the build folder given to sim_bench_init.

# sim_bench_init BUILD-DIR
sim_bench_init() {
  cli="$1/src/cli/quorlin-cli"
  sim="$1/src/sim/quorlin-sim"
  work=$(mktemp -d)
  sim_pid=""
  trap sim_bench_cleanup EXIT
  "$cli" make-driver --out "$work/driver.qdr" >/dev/null
}

sim_bench_cleanup() {
  stop_sims
  rm -rf "$work"
}

# A TI-TXT file of random bytes, and its bytes beside it as FILE.bin:
# make_image START SIZE FILE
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

# A program folder with the flash driver and ten programmers serving it, each
# dumping its state into DIR/dump when stopped: start_sims DIR SIM-OPTIONS...
start_sims() {
  local dir=$1
  shift
  mkdir -p "$dir/OrvaneDRVs" "$dir/dump"
  cp "$work/driver.qdr" "$dir/OrvaneDRVs/MSPM0LXFDRV.QDR"
  "$sim" --count 10 --program-dir "$dir" --dump-dir "$dir/dump" "$@" >"$dir/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -s "$dir/ConfigFxz.ini" ] && break; sleep 0.1; done
}

stop_sims() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
  fi
}

# Runs quorlin-cli with ARGS, its JSON into DIR/out.json: timed_cli DIR ARGS...
# Prints "wall user sys" in seconds, the wall time to the microsecond.
timed_cli() {
  local dir=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$dir/time" "$cli" "$@" >"$dir/out.json" 2>"$dir/err" || true
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))e-6 $(cat "$dir/time")"
}

# Start-up and search alone: the best of three quorlin-cli find runs on ten
# fresh programmers started with SIM-OPTIONS, in seconds:
# startup_seconds DIR SIM-OPTIONS...
startup_seconds() {
  local dir=$1 best=""
  shift
  start_sims "$dir" "$@"
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    "$cli" find --program-dir "$dir" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  stop_sims
  echo "$((best / 1000))e-6"
}

# The most bytes any one line carried, both directions together, as the
# stopped programmers counted them in DIR/dump: wire_bytes DIR
wire_bytes() {
  python3 - "$1/dump" <<'PY'
import glob, re, sys
most = 0
for path in glob.glob(sys.argv[1] + "/C*-state.txt"):
    m = re.search(r"wire received (\d+) sent (\d+)", open(path).read())
    most = max(most, int(m.group(1)) + int(m.group(2)))
print(most)
PY
}

# One line of figures: report_paced LABEL GOOD BYTES WALL CPU STARTUP
# The wire bound is BYTES at 11 bits a byte and 1,000,000 baud (each step
# waits for its answer, so the directions do not overlap; the ten wires run
# side by side). The run's own time is the wall time less the start-up and
# search that any run on these programmers takes.
report_paced() {
  python3 - "$@" <<'PY'
import sys
label, good, nbytes, wall, cpu, startup = sys.argv[1], sys.argv[2], int(sys.argv[3]), *map(float, sys.argv[4:7])
bound = nbytes * 11e-6
print(f"{label}: {good}/10 good; {nbytes} bytes on the busiest line, wire bound {bound:.3f} s; "
      f"wall {wall:.3f} s = {wall / bound:.3f} x bound; start-up and search {startup:.3f} s, "
      f"so the operation took {wall - startup:.3f} s = {(wall - startup) / bound:.3f} x bound; "
      f"PC CPU {cpu:.2f} s = {100 * cpu / wall:.1f}% of one core")
PY
}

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
  if [ ! -s "$dir/ConfigFxz.ini" ]; then
    echo "quorlin-sim did not start:" >&2
    cat "$dir/sim.log" >&2
    exit 1
  fi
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

# The lines as the stopped programmers counted them in DIR/dump: the most
# bytes one line carried both ways together, and the longest time a line was
# in use, from its first byte to its last, in seconds: wire_figures DIR
wire_figures() {
  python3 - "$1/dump" <<'PY'
import glob, re, sys
lines = []
for path in glob.glob(sys.argv[1] + "/C*-wire.txt"):
    m = re.search(r"received (\d+) sent (\d+) busy-us (\d+)", open(path).read())
    lines.append((int(m.group(1)) + int(m.group(2)), int(m.group(3))))
print(max(n for n, _ in lines), max(b for _, b in lines) / 1e6)
PY
}

# One line of figures: report_paced LABEL GOOD BYTES BUSY WALL CPU
# The wire bound is BYTES at 11 bits a byte and 1,000,000 baud (each step
# waits for its answer, so the directions do not overlap; the ten wires run
# side by side). BUSY is the longest a line was in use, from its first byte
# to its last; the wall time adds the program's start-up and device search.
report_paced() {
  python3 - "$@" <<'PY'
import sys
label, good, nbytes, busy, wall, cpu = sys.argv[1], sys.argv[2], int(sys.argv[3]), *map(float, sys.argv[4:7])
bound = nbytes * 11e-6
print(f"{label}: {good}/10 good; {nbytes} bytes on the busiest line, wire bound {bound:.3f} s; "
      f"lines busy {busy:.3f} s = {busy / bound:.3f} x bound; whole run {wall:.3f} s = {wall / bound:.3f} x bound; "
      f"PC CPU {cpu:.2f} s = {100 * cpu / wall:.1f}% of one core")
PY
}

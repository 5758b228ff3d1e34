#!/usr/bin/env bash
# Production records' cost on a run: quorlin-cli run auto of a full 128 KB
# MSPM0G3507xx image on ten quorlin-sim --wire-rate programmers, five runs
# each with records off, on SQLite (DIR/records.sqlite) and on PostgreSQL (a
# throwaway local cluster); prints each mode's median and spread of the whole
# run's wall time. Then the cost of one row per store (quorlin_records_bench).
# Usage: bench/run_records_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/sim_bench_lib.sh"
build=${1:-"$root/build"}
sim_bench_init "$build"
pg="$work/pg"
trap '"$root/tests/records/pg_cluster.sh" stop "$pg"; sim_bench_cleanup' EXIT
"$root/tests/records/pg_cluster.sh" start "$pg"
export PGPASSFILE="$pg/pgpass" QUORLIN_PG_URL_FILE="$pg/url"

make_image 0x0000 131072 "$work/mspm0.txt"
dir="$work/station"
start_sims "$dir" --chip MSPM0G3507xx --wire-rate
chip=(--chip MSPM0G3507xx --file "$work/mspm0.txt" --set CheckBoxFuse=0 --set ChkBoxEnInfoEP=1)
for mode in off sqlite postgresql; do
  case $mode in
    off) records=(--no-records) ;;
    sqlite) records=(--records "$dir/records.sqlite") ;;
    postgresql) records=(--records "$(cat "$pg/url")") ;;
  esac
  walls=()
  for run in 1 2 3 4 5; do
    read -r wall _ < <(timed_cli "$dir" run --program-dir "$dir" "${chip[@]}" --json "${records[@]}" auto)
    good=$(grep -c '"Outcome": "good"' "$dir/out.json" || true)
    [ "$good" -eq 10 ] || { echo "$mode run $run: $good/10 good" >&2; cat "$dir/err" >&2; }
    walls+=("$wall")
  done
  python3 - "$mode" "${walls[@]}" <<'PY'
import statistics, sys
mode, walls = sys.argv[1], sorted(float(w) for w in sys.argv[2:])
print(f"records {mode}: median {statistics.median(walls):.3f} s, spread {walls[0]:.3f} .. {walls[-1]:.3f} s "
      f"over {len(walls)} runs")
PY
done
stop_sims
if [ -x "$build/bench/quorlin_records_bench" ]; then "$build/bench/quorlin_records_bench"; fi

#!/usr/bin/env python3
"""Four processes take 250 serial numbers each, one at a time, from one series:
1000 different numbers, none given twice, and the series moved on by exactly 1000.
Usage: reserve_concurrency_test.py QUORLIN_CLI RECORDS_HELPER (sqlite | postgres)"""
import os
import subprocess
import sys
import tempfile

cli, helper, kind = sys.argv[1:4]
PROCESSES, EACH = 4, 250


def database(folder):
    if kind == "sqlite":
        return os.path.join(folder, "records.sqlite")
    with open(os.environ["QUORLIN_PG_URL_FILE"]) as f:
        return f.read().strip()


with tempfile.TemporaryDirectory() as folder:
    db = database(folder)
    series = f"race-{os.getpid()}"
    subprocess.run([cli, "series", "create", "--records", db, "--name", series, "--start", "0x1000",
                    "--step", "3"], check=True)
    workers = [subprocess.Popen([helper, "reserve", db, series, str(EACH)], stdout=subprocess.PIPE, text=True)
               for _ in range(PROCESSES)]
    numbers = []
    for worker in workers:
        out, _ = worker.communicate(timeout=240)
        assert worker.returncode == 0, f"a reserving process failed ({worker.returncode})"
        numbers += [int(line, 16) for line in out.split()]
    assert len(numbers) == PROCESSES * EACH, len(numbers)
    assert len(set(numbers)) == len(numbers), "a number was given twice"
    assert sorted(numbers) == [0x1000 + 3 * k for k in range(PROCESSES * EACH)], "a number was skipped"
    shown = subprocess.run([cli, "series", "show", "--records", db, "--name", series, "--json"], check=True,
                           capture_output=True, text=True).stdout
    assert f'"Next": "0x{0x1000 + 3 * PROCESSES * EACH:08X}"' in shown, shown
print("ok")

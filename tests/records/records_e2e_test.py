#!/usr/bin/env python3
"""Two stations, four simulated programmers each, one series in one records
database: eight chips, eight different numbers, eight rows. A run killed with
SIGKILL mid-run leaves its started rows, marked interrupted at the next start,
and their numbers are not given again.
Usage: records_e2e_test.py QUORLIN_CLI QUORLIN_SIM (sqlite | postgres)"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

cli, sim, kind = sys.argv[1:4]
CHIP = "MSP430F149x"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles", "msp430_f1.hex")
SERIES = f"line-{os.getpid()}"
SERIAL = ["--set", "CheckBoxSN=1", "--set", "ChkBoxPCSN=1"]


def start_sim(folder, *options):
    os.makedirs(folder, exist_ok=True)
    config = os.path.join(folder, "ConfigFxz.ini")
    if os.path.exists(config):
        os.remove(config)
    process = subprocess.Popen([sim, "--count", "4", "--program-dir", folder, "--chip", CHIP, *options],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not os.path.exists(config) and time.monotonic() < deadline:
        time.sleep(0.05)
    return process


def stop(process):
    process.terminate()
    process.wait(10)


def run_args(folder, db, station):
    return [cli, "run", "--program-dir", folder, "--chip", CHIP, "--file", SOURCE, "--records", db,
            "--station", station, "--sn-series", SERIES, "--json", *SERIAL, "auto"]


def records(db):
    out = subprocess.run([cli, "records", "--records", db, "--json"], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)["Records"]


def series_next(db):
    out = subprocess.run([cli, "series", "show", "--records", db, "--name", SERIES, "--json"], check=True,
                         capture_output=True, text=True)
    return int(json.loads(out.stdout)["Next"], 16)


with tempfile.TemporaryDirectory() as folder:
    if kind == "sqlite":
        db = os.path.join(folder, "line.sqlite")
    else:
        with open(os.environ["QUORLIN_PG_URL_FILE"]) as f:
            db = f.read().strip()
    subprocess.run([cli, "series", "create", "--records", db, "--name", SERIES, "--start", "0x1000"], check=True)
    before = len(records(db))

    # Two stations at once on one series.
    stations = [os.path.join(folder, name) for name in ("A", "B")]
    sims = [start_sim(station) for station in stations]
    try:
        runs = [subprocess.Popen(run_args(station, db, os.path.basename(station)), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True) for station in stations]
        numbers = []
        for run in runs:
            out, err = run.communicate(timeout=120)
            assert run.returncode == 0, err
            numbers += [channel["SerialNumber"] for channel in json.loads(out)["Channels"]]
    finally:
        for process in sims:
            stop(process)
    assert len(numbers) == 8 and len(set(numbers)) == 8, numbers
    assert sorted(int(n, 16) for n in numbers) == list(range(0x1000, 0x1008)), numbers
    rows = records(db)[before:]
    assert len(rows) == 8, rows
    assert sorted(r["SerialNumber"] for r in rows) == sorted(numbers), rows
    assert {r["Outcome"] for r in rows} == {"good"} and {r["Station"] for r in rows} == {"A", "B"}, rows

    # A run killed mid-run: its rows stay, interrupted at the next start; its numbers are spent.
    slow = start_sim(stations[0], "--slow", "all=300")
    try:
        run = subprocess.Popen(run_args(stations[0], db, "A"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        running = []
        while len(running) < 4 and time.monotonic() < deadline and run.poll() is None:
            time.sleep(0.1)
            running = [r for r in records(db) if r["Outcome"] == "running"]
        assert len(running) == 4, f"the run did not get its four chips going: {running}"
        run.send_signal(signal.SIGKILL)
        run.wait(10)
    finally:
        stop(slow)
    killed = sorted(r["SerialNumber"] for r in running)
    assert killed == ["0x00001008", "0x00001009", "0x0000100A", "0x0000100B"], killed
    assert series_next(db) == 0x100C
    after = {r["SerialNumber"]: r["Outcome"] for r in records(db)}
    assert all(after[n] == "interrupted" for n in killed), after

    again = start_sim(stations[0])
    try:
        out = subprocess.run(run_args(stations[0], db, "A"), capture_output=True, text=True, timeout=120)
    finally:
        stop(again)
    assert out.returncode == 0, out.stderr
    fresh = [c["SerialNumber"] for c in json.loads(out.stdout)["Channels"]]
    assert sorted(fresh) == ["0x0000100C", "0x0000100D", "0x0000100E", "0x0000100F"], fresh
print("ok")

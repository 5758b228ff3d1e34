#!/usr/bin/env python3
"""quorlin-cli records and series on a SQLite file: the shapes of JSON, CSV and
the table, --since, and the exit codes.
Usage: records_cli_test.py QUORLIN_CLI RECORDS_HELPER"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

cli, helper = sys.argv[1:3]
FIELDS = ["Time", "Station", "Channel", "Port", "Programmer", "ChipName", "ObjFileName", "FileCrc32", "Project",
          "Operation", "SerialNumber", "ResultCode", "ResultText", "Outcome", "DurationMs"]


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, text=True)


with tempfile.TemporaryDirectory() as folder:
    db = os.path.join(folder, "records.sqlite")
    missing = run("records", "--records", db, "--json")
    assert missing.returncode == 2 and missing.stdout == "" and "no records database" in missing.stderr, missing
    assert not os.path.exists(db), "reading created a database"

    subprocess.run([helper, "add", db, "3"], check=True)
    out = run("records", "--records", db, "--json")
    assert out.returncode == 0, out.stderr
    rows = json.loads(out.stdout)["Records"]
    assert len(rows) == 3 and set(rows[0]) == set(FIELDS), rows
    assert [r["Channel"] for r in rows] == [1, 2, 3], rows
    assert rows[0]["Station"] == "helper" and rows[0]["Outcome"] == "good" and rows[0]["ResultCode"] == 0
    assert isinstance(rows[0]["DurationMs"], int)
    assert rows[0]["Time"] <= rows[1]["Time"] <= rows[2]["Time"], "not oldest first"

    out = run("records", "--records", db, "--csv")
    assert out.returncode == 0, out.stderr
    table = list(csv.reader(io.StringIO(out.stdout, newline="")))
    assert table[0] == FIELDS, table[0]
    assert len(table) == 4 and table[1][FIELDS.index("ObjFileName")] == 'a,"b".hex', table

    out = run("records", "--records", db)
    lines = out.stdout.splitlines()
    assert out.returncode == 0 and lines[0].split() == FIELDS and len(lines) == 4, out.stdout

    out = run("records", "--records", db, "--json", "--since", "2999-01-01T00:00:00Z")
    assert json.loads(out.stdout) == {"Records": []}, out.stdout
    out = run("records", "--records", db, "--json", "--since", rows[2]["Time"])
    assert json.loads(out.stdout)["Records"] == [r for r in rows if r["Time"] >= rows[2]["Time"]], out.stdout
    bad = run("records", "--records", db, "--since", "yesterday")
    assert bad.returncode == 2 and "--since" in bad.stderr, bad
    both = run("records", "--records", db, "--json", "--csv")
    assert both.returncode == 2, both

    create = ["series", "create", "--records", db, "--name", "board"]
    assert run(*create, "--start", "0x10", "--step", "4").returncode == 0
    again = run(*create, "--start", "1")
    assert again.returncode == 1 and "exists" in again.stderr, again
    shown = json.loads(run("series", "show", "--records", db, "--name", "board", "--json").stdout)
    assert shown == {"Name": "board", "Next": "0x00000010", "Step": "0x00000004", "Length": 4}, shown
    assert run("series", "create", "--records", db, "--name", "w", "--start", "1", "--length", "8").returncode == 0
    wide = json.loads(run("series", "show", "--records", db, "--name", "w", "--json").stdout)
    assert wide["Next"] == "0x0000000000000001", wide
    assert run("series", "show", "--records", db, "--name", "none").returncode == 1
    assert run(*create[:-1], "x", "--start", "1", "--length", "5").returncode == 2
    assert run(*create[:-1], "x", "--start", "0x1FFFFFFFF").returncode == 1
    secret = run("records", "--records", "postgresql://u:hunter2@localhost/db")
    assert secret.returncode == 2 and "hunter2" not in secret.stderr and "PGPASSFILE" in secret.stderr, secret

    # run: records on by default in the program folder; a store that cannot be opened only warns, once,
    # unless the run takes its numbers from a series, which then does not start.
    station = os.path.join(folder, "station")
    os.mkdir(station)
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles", "msp430_f1.hex")
    base = ["run", "--program-dir", station, "--chip", "MSP430F149x", "--file", source, "--wait-ms", "200", "--json"]
    refused = run(*base, "--sn-series", "nope", "blank")
    assert refused.returncode == 2 and refused.stdout == "" and "nope" in refused.stderr, refused
    assert os.path.exists(os.path.join(station, "records.sqlite")), "records are not on by default"
    unreachable = run(*base, "--records", "postgresql://u@127.0.0.1:1/db", "blank")
    assert unreachable.stderr.count("cannot open PostgreSQL database db") == 1 and unreachable.stdout, unreachable
    assert json.loads(unreachable.stdout)["RecordsLost"] == 0, unreachable.stdout
    refused = run(*base, "--records", "postgresql://u@127.0.0.1:1/db", "--sn-series", "board", "blank")
    assert refused.returncode == 2 and refused.stdout == "", refused
print("ok")

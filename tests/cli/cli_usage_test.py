#!/usr/bin/env python3
"""Help, version and bad use of the three programs, as a table over every
command: --help prints usage on stdout and exits 0, --version prints the
version and exits 0, bad use exits 2 with one line on stderr and nothing on
stdout. The command list of the help and of docs/cli.md agree."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

CLI = SIM = WINDOW = None
DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "cli.md")
COMMANDS = ["sum", "chips", "chip", "controls", "make-driver", "make-firmware", "load", "find", "save-project",
            "project", "save", "ports", "run", "records", "series"]


def run(program, *args, env=None):
    return subprocess.run([program, *args], capture_output=True, text=True, timeout=60, env=env)


class HelpAndVersion(unittest.TestCase):
    def test_help_of_every_command(self):
        for command in [[], *[[c] for c in COMMANDS]]:
            with self.subTest(command):
                result = run(CLI, *command, "--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("Usage: quorlin-cli", result.stdout)
                self.assertEqual(result.stderr, "")

    def test_top_level_help_lists_every_command_and_run_every_op(self):
        top = run(CLI, "--help").stdout
        for command in COMMANDS:
            self.assertRegex(top, r"\n  " + re.escape(command) + r" ")
        ops = run(CLI, "run", "--help").stdout
        for op in ["blank", "erase", "program", "verify", "auto", "fuse", "nonmain", "dssm-erase", "dssm-reset",
                   "download", "firmware", "read", "read-bsl", "read-addr=ADDR:LEN"]:
            self.assertRegex(ops, r"\n  " + re.escape(op) + r" +\S")

    def test_version_and_help_of_the_three_programs(self):
        # The window answers before its application object starts: no display needed.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for program, name in ((CLI, "quorlin-cli"), (SIM, "quorlin-sim"), (WINDOW, "quorlin")):
            with self.subTest(name):
                version = run(program, "--version", env=env)
                self.assertEqual(version.returncode, 0, version.stderr)
                self.assertRegex(version.stdout, "^" + re.escape(name) + r" \d+\.\d+")
                helped = run(program, "--help", env=env)
                self.assertEqual(helped.returncode, 0, helped.stderr)
                self.assertIn("sage: " + name, helped.stdout)

    def test_docs_list_every_command_and_option_of_the_help(self):
        with open(DOCS, encoding="utf-8") as f:
            docs = f.read()
        for command in COMMANDS:
            with self.subTest(command):
                self.assertIn("## " + command + "\n", docs)
                helped = run(CLI, command, "--help").stdout
                for option in set(re.findall(r"^\s+(--[a-z-]+)", helped, re.M)) - {"--help"}:
                    self.assertIn("`" + option, docs, command + " " + option)


class Completion(unittest.TestCase):
    def test_completion_offers_every_command_and_op(self):
        script = os.path.join(os.path.dirname(DOCS), "..", "scripts", "completion", "quorlin.bash")

        def complete(*words):
            line = " ".join(words)
            shell = ('source "$0"; COMP_WORDS=(%s ""); COMP_CWORD=%d; _quorlin_cli "$1"; echo "${COMPREPLY[*]}"'
                     % (line, len(words)))
            return subprocess.run(["bash", "-c", shell, script, CLI], capture_output=True, text=True,
                                  timeout=60).stdout.split()

        self.assertEqual(sorted(c for c in complete("quorlin-cli") if not c.startswith("-")), sorted(COMMANDS))
        self.assertTrue({"auto", "read-addr=", "--program-dir", "--set"} <= set(complete("quorlin-cli", "run")))
        self.assertIn("--english", complete("quorlin-cli"))
        self.assertIn("--english", complete("quorlin-cli", "load"))


CJK = re.compile("[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")


class Language(unittest.TestCase):
    """The core's texts follow quorlin-cli's own --english, wherever it stands;
    what scripts parse does not change with it."""

    HEX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "objfiles", "msp430_f1.hex")

    def load(self, before=(), after=()):
        result = run(CLI, *before, "load", "--chip", "MSP430F149x", self.HEX, *after)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_english_before_or_after_the_command(self):
        chinese = self.load()
        self.assertTrue(any(CJK.search(line) for line in chinese["Panel"]), chinese["Panel"])
        for english in (self.load(before=["--english"]), self.load(after=["--english"])):
            self.assertFalse([line for line in english["Panel"] if CJK.search(line)])
            self.assertEqual(len(english["Panel"]), len(chinese["Panel"]))
            self.assertEqual({k: v for k, v in english.items() if k != "Panel"},
                             {k: v for k, v in chinese.items() if k != "Panel"})

    def test_own_error_lines_are_english(self):
        for english in ([], ["--english"]):
            result = run(CLI, *english, "chip", "MSP430F5529x")
            self.assertEqual(result.returncode, 2)
            self.assertIn("; closest names: MSP430F5529", result.stderr)
            self.assertIsNone(CJK.search(result.stderr), result.stderr)


class BadUse(unittest.TestCase):
    def test_bad_use_exits_two_with_one_line(self):
        folder = tempfile.mkdtemp()
        missing = os.path.join(folder, "no such folder")
        cases = [
            [],
            ["no-such-command"],
            ["sum"],
            ["sum", "a", "b"],
            ["chips", "extra"],
            ["chip"],
            ["chip", "NOSUCHCHIP"],
            ["controls", "--chip"],
            ["controls", "--chip", "NOSUCHCHIP"],
            ["make-driver"],
            ["make-firmware", "--out", "x"],
            ["load", "--chip", "MSP430F149x"],
            ["load", "--chip", "MSP430F149x", "a.hex", "--verbose"],
            ["find"],
            ["find", "--program-dir", missing],
            ["find", "--program-dir", folder, "--wait-ms", "-1"],
            ["save-project", "--chip", "MSP430F149x"],
            ["project"],
            ["save", "--chip", "MSP430F149x", "--file", "a.hex"],
            ["save", "--chip", "MSP430F149x", "--file", "a.hex", "--bin", "a", "--txt", "b"],
            ["run", "--program-dir", folder, "--chip", "MSP430F149x", "--file", "a.hex"],
            ["run", "--program-dir", folder, "--chip", "MSP430F149x", "--file", "a.hex", "no-such-op"],
            ["run", "--program-dir", folder, "--chip", "MSP430F149x", "erase"],
            ["run", "--program-dir", folder, "--project", "p.POV", "--chip", "MSP430F149x", "erase"],
            ["run", "--program-dir", missing, "--chip", "MSP430F149x", "--file", "a.hex", "erase"],
            ["run", "--program-dir", folder, "--chip", "MSP430F149x", "--file", "a.hex", "--expect", "11", "erase"],
            ["run", "--program-dir", folder, "--chip", "MSP430F149x", "--file", "a.hex", "--set", "X", "erase"],
            ["run", "--program-dir", folder, "--chip", "MSP430F149x", "--file", "a.hex", "--no-records",
             "--sn-series", "S", "erase"],
            ["records"],
            ["records", "--records", os.path.join(missing, "r.sqlite")],
            ["records", "--records", "r.sqlite", "--json", "--csv"],
            ["series"],
            ["series", "create", "--records", "r.sqlite", "--name", "S"],
            ["series", "show", "--records", "r.sqlite", "--name", "S", "--verbose"],
        ]
        for args in cases:
            with self.subTest(args):
                result = run(CLI, *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertTrue(result.stderr.startswith("quorlin-cli: "), result.stderr)
        # A mistyped program folder is never created.
        self.assertFalse(os.path.exists(missing))
        os.rmdir(folder)

    def test_an_unknown_chip_gets_the_closest_names(self):
        result = run(CLI, "chip", "MSP430F5529x")
        self.assertEqual(result.returncode, 2)
        self.assertIn("MSP430F5529", result.stderr.split('"MSP430F5529x"')[1])

    def test_sim_and_window_bad_use_exit_two(self):
        self.assertEqual(run(SIM, "--count").returncode, 2)
        self.assertEqual(run(WINDOW, "--download", env={**os.environ, "QT_QPA_PLATFORM": "offscreen"}).returncode, 2)


if __name__ == "__main__":
    CLI, SIM, WINDOW = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1])

#!/usr/bin/env python3
"""quorlin-cli chips / chip as a production script runs them: a real process,
JSON on stdout, exit code 2 and a message on stderr for bad input."""

import json
import subprocess
import sys
import unittest

CLI = None


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


def chip(*args):
    result = run("chip", *args)
    if result.returncode != 0:
        raise AssertionError(f"chip {args}: exit {result.returncode}: {result.stderr}")
    return json.loads(result.stdout)


# Chip, ChipVariant, FlashSizeKB, main, information (start, end, segments),
# BSL, FamilyFlags: every chip taken right after start-up.
RESULT_TABLE = [
    ("MSP430F149x", 10, 60, 0x1100, 0xFFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x00),
    ("MSP430F1101x", 0, 1, 0xFC00, 0xFFFF, 0x1080, 0x10FF, 1, 0x0C00, 0x0FFF, 0x00),
    ("MSP430F2619", 23, 120, 0x1100, 0x1EFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x11),
    ("MSP430G2755xx", 148, 32, 0x8000, 0xFFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x50),
    ("MSP430I2020", 0, 16, 0xC000, 0xFFFF, 0x1000, 0x13FF, 1, 0x0C00, 0x0FFF, 0x50),
    ("MSP430F4619x", 3, 120, 0x1100, 0x1EFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x01),
    ("MSP430F47197", 13, 120, 0x2100, 0x1FFFF, 0x1000, 0x11FF, 4, 0x0C00, 0x0FFF, 0x11),
    ("MSP430FE424x", 1, 12, 0xD000, 0xFFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x00),
    ("MSP430F5438x", 5, 256, 0x5C00, 0x45BFF, 0x1800, 0x19FF, 4, 0x1000, 0x17FF, 0x51),
    ("MSP430F5529", 23, 128, 0x4400, 0x243FF, 0x1800, 0x19FF, 4, 0x1000, 0x17FF, 0x51),
    ("MSP430FR2111", 3, 4, 0xF100, 0xFFFF, 0x1800, 0x17FF, 0, 0x1000, 0x17FF, 0x51),
    ("MSP430FR2512", 18, 8, 0xE300, 0xFFFF, 0x1800, 0x18FF, 2, 0x1000, 0x17FF, 0x51),
    ("MSP430FR5729", 9, 16, 0xC200, 0xFFFF, 0x1800, 0x18FF, 2, 0x1000, 0x17FF, 0x51),
    ("MSP430FR5969", 9, 63, 0x4400, 0x13FFF, 0x1800, 0x19FF, 4, 0x1000, 0x17FF, 0x51),
    ("MSP430FR6047", 128, 256, 0x4000, 0x43FFF, 0x1800, 0x19FF, 0, 0x1000, 0x17FF, 0x51),
    ("DRV91670xx", 0, 32, 0x8000, 0xFFFF, 0x1000, 0x10FF, 0, 0x1800, 0x1BFF, 0x50),
    ("MSPM0G3507xx", 14, 128, 0x0, 0x1FFFF, 0x41C00000, 0x41C001FF, 4, 0x0C00, 0x0FFF, 0x00),
    ("MSPM0C1104xx", 1, 16, 0x0, 0x3FFF, 0x41C00000, 0x41C000FF, 2, 0x0C00, 0x0FFF, 0x00),
]

FIELDS = ["ChipName", "FamilyCode", "ChipVariant", "IsMSPM0", "UsesFlashDriver", "FlashSizeKB",
          "MainFlashStart", "MainFlashEnd", "InfoSegCount", "InfoFlashStart", "InfoFlashEnd",
          "InfoFlashSize", "BslFlashStart", "BslFlashEnd", "BslSizeAdjust", "MainStartOffset",
          "ChipFlags", "M0SubFamily", "BlankCrc32", "FamilyFlags", "EraseCtlWord"]


class ChipCommand(unittest.TestCase):
    def test_result_table(self):
        for (name, variant, kb, main_start, main_end, info_start, info_end, segments, bsl_start,
             bsl_end, flags) in RESULT_TABLE:
            with self.subTest(name):
                out = chip(name)
                self.assertEqual(sorted(out), sorted(FIELDS))
                self.assertEqual(out["ChipName"], name)
                self.assertEqual(
                    [out[k] for k in ("ChipVariant", "FlashSizeKB", "MainFlashStart", "MainFlashEnd",
                                      "InfoFlashStart", "InfoFlashEnd", "InfoSegCount",
                                      "BslFlashStart", "BslFlashEnd", "FamilyFlags")],
                    [variant, kb, main_start, main_end, info_start, info_end, segments, bsl_start,
                     bsl_end, flags])

    def test_family_details(self):
        self.assertEqual(chip("MSPM0G3507xx")["M0SubFamily"], 0)
        self.assertEqual(chip("MSPM0C1104xx")["M0SubFamily"], 3)
        self.assertEqual(chip("MSPM0G3507xx")["BlankCrc32"], 0xEAB7FC33)
        for name in ("MSP430F4616x", "MSP430F4617x", "MSP430F4618x", "MSP430F4619x"):
            self.assertEqual(chip(name)["EraseCtlWord"], 0xA50C)

    def test_edge_cases(self):
        cases = [("MSP430F1612", 55, 0x2500), ("MSP430F2410", 56, 0x2100),
                 ("MSP430F149x", 60, 0x1100), ("MSP430F67x51A", 128, 0x4000),
                 ("MSP430FR6047", 256, 0x4000)]
        for name, kb, start in cases:
            out = chip(name)
            self.assertEqual((out["FlashSizeKB"], out["MainFlashStart"]), (kb, start), name)
        for name in ("MSP430F2101", "MSP430F200x"):
            out = chip(name)
            self.assertEqual((out["InfoSegCount"], out["InfoFlashStart"]), (1, 0x1080), name)
        self.assertEqual([chip("MSP430F4132")["ChipVariant"], chip("MSP430F4152")["ChipVariant"]],
                         [128, 129])
        self.assertEqual(chip("MSP430F4132")["FamilyFlags"] & 0x40, 0x40)
        self.assertEqual(chip("MSP430F413")["FamilyFlags"] & 0x40, 0)
        self.assertEqual([chip(n)["ChipVariant"] for n in ("MSP430FW423", "MSP430FW425", "MSP430FW427")],
                         [160, 161, 162])
        self.assertEqual(chip("MSP430FG4250")["ChipVariant"], 84)
        fr6820 = chip("MSP430FR6820")
        self.assertEqual((fr6820["InfoSegCount"], fr6820["InfoFlashStart"], fr6820["InfoFlashEnd"]),
                         (4, 0x1800, 0x19FF))
        self.assertEqual(chip("MSP430FR6047")["InfoSegCount"], 0)

    def test_history_with_after(self):
        out = chip("MSPM0G3507xx", "--after", "MSP430F5529")
        self.assertEqual((out["BslFlashStart"], out["BslFlashEnd"], out["InfoFlashSize"]),
                         (0x1000, 0x17FF, 512))
        out = chip("--after", "DRV91670xx", "--after", "MSP430F5529", "MSPM0C1104xx")
        self.assertEqual((out["BslFlashStart"], out["InfoFlashSize"]), (0x1000, 512))
        # A chip no rule sizes gets its own map whatever came before.
        self.assertEqual(chip("CC430F6137", "--after", "MSP430F5438x"), chip("CC430F6137"))
        self.assertEqual(chip("MSP430FR5720", "--after", "MSP430F149x")["MainFlashStart"], 0xF000)

    def test_series_index_and_typed_name(self):
        self.assertEqual(chip("--series", "1", "--index", "11")["ChipVariant"], 11)
        self.assertEqual(chip("MSPM0G3107xx")["ChipVariant"], 4)
        out = chip("--series", "2", "--index", "5", "--name", "MSP430F1612")
        self.assertEqual((out["ChipName"], out["ChipVariant"], out["FlashSizeKB"]), ("MSP430F1612", 5, 55))
        self.assertEqual(chip("--series", "27", "--index", "15")["ChipName"], "CC430F6147")

    def test_bad_input(self):
        cases = [
            (["MSP430F9999"], "Unknown chip name"),
            (["msp430f149x"], "Unknown chip name"),
            (["MSP430F149x", "--after", "nope"], "Unknown chip name \"nope\""),
            (["--series", "28", "--index", "0"], "No chip series 28"),
            (["--series", "-1", "--index", "0"], "No chip series"),
            (["--series", "0", "--index", "3"], "No chip at index 3 of series 0 (0 to 2)"),
            (["--series", "x", "--index", "0"], "whole number"),
            (["--series", "0"], "usage"),
            (["--series", "0", "--index"], "--index: 1 required"),
            ([], "usage"),
            (["A", "B"], "usage"),
            (["MSP430F149x", "--name", "X"], "usage"),
        ]
        for args, message in cases:
            with self.subTest(args):
                result = run("chip", *args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)
        self.assertEqual(run("chips", "extra").returncode, 2)


class ChipsCommand(unittest.TestCase):
    def test_table(self):
        result = run("chips")
        self.assertEqual(result.returncode, 0)
        table = json.loads(result.stdout)
        self.assertEqual(len(table), 28)
        self.assertEqual(table[10]["Label"], "MSP430FE4xxx ")
        self.assertEqual([table[i]["FamilyCode"] for i in (0, 1, 2, 22, 27)], [0xFA, 0xE0, 0x00, 0xA0, 0x80])
        self.assertEqual(table[1]["Chips"].count("MSPM0G3107xx"), 2)
        self.assertEqual(sum(len(s["Chips"]) for s in table), 389)
        self.assertEqual(table[26]["Chips"][-1], "MSP430FR605")


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()

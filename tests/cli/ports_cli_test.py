#!/usr/bin/env python3
"""quorlin-cli ports on a small fake /dev + /sys tree: the stable links, USB
identity, access and slot of every serial port, and the slot order that
ConfigFxz.ini and the physical sockets give."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CLI = None
BY_PATH = "dev/serial/by-path"
BY_ID = "dev/serial/by-id"
# tty, driver, USB device folder, vendor, product, serial, by-path socket (None: no link)
TTYS = [
    ("ttyUSB0", "ftdi_sio", "1-1.4", "0403", "6001", "FT0", "pci-0000:00:14.0-usb-0:1.4:1.0-port0"),
    ("ttyUSB1", "cp210x", "1-1.2", "10c4", "ea60", "CP1", "pci-0000:00:14.0-usb-0:1.2:1.0-port0"),
    ("ttyUSB2", "ch341", "1-1.10", "1a86", "7523", "", "pci-0000:00:14.0-usb-0:1.10:1.0-port0"),
    ("ttyUSB3", "ftdi_sio", "1-1.3", "0403", "6001", "FT3", None),
    ("ttyACM0", "cdc_acm", "1-1.1", "2341", "0043", "AC0", "pci-0000:00:14.0-usb-0:1.1:1.0"),
]


def run(root, *args):
    env = dict(os.environ, QUORLIN_DEVICE_ROOT=root)
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60, env=env)


def make_tree(root):
    for folder in ("dev", BY_PATH, BY_ID, "sys/class/tty", "run/lock", "proc"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for tty, driver, usb, vendor, product, serial, socket in TTYS:
        usb_dir = os.path.join(root, "sys/devices/usb1", usb)
        port_dir = os.path.join(usb_dir, usb + ":1.0", tty)
        os.makedirs(port_dir)
        for name, value in (("idVendor", vendor), ("idProduct", product), ("serial", serial)):
            if value:
                with open(os.path.join(usb_dir, name), "w") as f:
                    f.write(value + "\n")
        driver_dir = os.path.join(root, "sys/bus/usb-serial/drivers", driver)
        os.makedirs(driver_dir, exist_ok=True)
        os.symlink(driver_dir, os.path.join(port_dir, "driver"))
        class_dir = os.path.join(root, "sys/class/tty", tty)
        os.makedirs(class_dir)
        os.symlink(port_dir, os.path.join(class_dir, "device"))
        open(os.path.join(root, "dev", tty), "w").close()
        if socket:
            os.symlink("../../" + tty, os.path.join(root, BY_PATH, socket))
        if serial:
            os.symlink("../../" + tty, os.path.join(root, BY_ID, "usb-Maker_" + serial + "-if00-port0"))
    # A console and a UART slot that no chip answers are not serial ports to list.
    os.makedirs(os.path.join(root, "sys/class/tty/tty0"))
    os.makedirs(os.path.join(root, "sys/class/tty/ttyS0/device"))
    with open(os.path.join(root, "sys/class/tty/ttyS0/type"), "w") as f:
        f.write("0\n")
    # ttyUSB1 is locked by a running program, ttyUSB3 held open by another.
    for pid, name in (("4242", "minicom"), ("4343", "screen")):
        os.makedirs(os.path.join(root, "proc", pid, "fd"))
        with open(os.path.join(root, "proc", pid, "comm"), "w") as f:
            f.write(name + "\n")
    with open(os.path.join(root, "run/lock/LCK..ttyUSB1"), "w") as f:
        f.write("      4242\n")
    os.symlink("/dev/ttyUSB3", os.path.join(root, "proc/4343/fd/5"))


def write_config(folder, ports):
    with open(os.path.join(folder, "ConfigFxz.ini"), "w") as f:
        f.write("[Connection]\r\n" + "".join(f"DEV{i + 1}={p}\r\n" for i, p in enumerate(ports)))


class Ports(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, "root")
        make_tree(self.root)

    def tearDown(self):
        self.tmp.cleanup()

    def ports(self, *args):
        result = run(self.root, "ports", "--json", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return {p["Device"]: p for p in json.loads(result.stdout)["Ports"]}

    def test_every_port_with_its_links_identity_and_access(self):
        ports = self.ports()
        self.assertEqual(sorted(ports), ["/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2",
                                         "/dev/ttyUSB3"])
        usb0 = ports["/dev/ttyUSB0"]
        self.assertEqual(usb0["ByPath"], "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.4:1.0-port0")
        self.assertEqual(usb0["ById"], "/dev/serial/by-id/usb-Maker_FT0-if00-port0")
        self.assertEqual((usb0["Vendor"], usb0["Product"], usb0["Serial"], usb0["Driver"]),
                         ("0403", "6001", "FT0", "ftdi_sio"))
        self.assertEqual((usb0["Access"], usb0["Holder"]), ("ok", None))
        self.assertEqual((ports["/dev/ttyUSB1"]["Access"], ports["/dev/ttyUSB1"]["Holder"]),
                         ("locked", "4242 (minicom)"))
        self.assertEqual((ports["/dev/ttyUSB3"]["Access"], ports["/dev/ttyUSB3"]["Holder"]),
                         ("busy", "4343 (screen)"))
        self.assertIsNone(ports["/dev/ttyUSB2"]["Serial"])
        self.assertIsNone(ports["/dev/ttyUSB3"]["ByPath"])

    def test_slots(self):
        # (ConfigFxz.ini lines or None, the channel of each port)
        cases = [
            # No file: the adapters by their sockets (1.2, 1.4, 1.10), those without a link last;
            # the Arduino's cdc_acm is no programmer adapter.
            (None, {"/dev/ttyUSB1": 1, "/dev/ttyUSB0": 2, "/dev/ttyUSB2": 3, "/dev/ttyUSB3": 4,
                    "/dev/ttyACM0": None}),
            # A missing socket keeps its slot: the later ones do not move up.
            (["/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.9:1.0-port0",
              "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.4:1.0-port0"],
             {"/dev/ttyUSB0": 2, "/dev/ttyUSB1": None, "/dev/ttyUSB2": None}),
            # An adapter named by its serial number, beside a plain device name.
            (["/dev/ttyUSB3", "/dev/serial/by-id/usb-Maker_CP1-if00-port0"],
             {"/dev/ttyUSB3": 1, "/dev/ttyUSB1": 2, "/dev/ttyUSB0": None}),
        ]
        for config, expected in cases:
            with self.subTest(config=config):
                folder = tempfile.mkdtemp(dir=self.tmp.name)
                if config is not None:
                    write_config(folder, config)
                ports = self.ports("--program-dir", folder)
                self.assertEqual({d: ports[d]["Channel"] for d in expected}, expected)

    def test_write_config_lists_the_sockets_and_keeps_the_old_file(self):
        folder = os.path.join(self.tmp.name, "station")
        os.makedirs(folder)
        write_config(folder, ["COM7"])
        result = run(self.root, "ports", "--write-config", folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(folder, "ConfigFxz.ini"), newline="") as f:
            lines = f.read().split("\r\n")
        self.assertEqual([l for l in lines if l.startswith("DEV")], [
            "DEV1=/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0",
            "DEV2=/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.4:1.0-port0",
            "DEV3=/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.10:1.0-port0",
            "DEV4=/dev/ttyUSB3"])
        with open(os.path.join(folder, "ConfigFxz.ini.saved")) as f:
            self.assertIn("DEV1=COM7", f.read())

    def test_bad_use_exits_2(self):
        for args in (["--write-config"], ["--write-config", self.tmp.name, "--json"], ["extra"],
                     ["--write-config", os.path.join(self.tmp.name, "missing")]):
            with self.subTest(args=args):
                self.assertEqual(run(self.root, "ports", *args).returncode, 2)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()

#!/usr/bin/env python3
"""Fails when a text the window marks for translation has no English form.

Runs lupdate over the window's sources into a copy of the translation file:
a marked text missing from the file comes back unfinished. Every entry must
carry an English translation without a CJK character, and the file must hold
no entry whose source text is gone.

usage: translations_check.py LUPDATE SOURCES_DIR TS_FILE WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

CJK = re.compile(r"[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")


def problems(ts_path):
    found = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            text = translation.text if translation is not None and translation.text else ""
            if kind in ("vanished", "obsolete"):
                found.append(f"{name}: {source!r} is no longer in the sources")
            elif kind is not None or not text:
                found.append(f"{name}: {source!r} has no English translation")
            elif CJK.search(text):
                found.append(f"{name}: {source!r} is translated with Chinese characters: {text!r}")
    return found


def main():
    lupdate, sources, ts_file, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    checked = os.path.join(work, os.path.basename(ts_file))
    shutil.copyfile(ts_file, checked)
    # Without -no-obsolete: an entry whose source is gone comes back marked vanished.
    subprocess.run([lupdate, "-silent", "-locations", "none", sources, "-ts", checked], check=True)
    found = problems(checked)
    for p in found:
        print(p)
    if found:
        print(f"Update {ts_file}: cmake --build BUILD --target update_translations, then translate the new entries.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

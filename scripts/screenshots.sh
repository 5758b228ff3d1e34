#!/usr/bin/env bash
# Takes the documentation's pictures of the window on a virtual X server and
# writes them into docs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
python3 "$root/scripts/demo_files.py" "$samples"
mkdir -p "$root/docs"
QT_QPA_PLATFORM=xcb QUORLIN_SCREENSHOT_DIR="$root/docs" QUORLIN_SAMPLE_DIR="$samples" \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/qt_tests" --gtest_filter='Screenshots.*'

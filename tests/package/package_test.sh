#!/usr/bin/env bash
# The Debian package as a station receives it: unpacked into a temporary root
# (no installation), its quorlin-cli answers and its man pages read.
# Usage: package_test.sh PACKAGE.deb
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
cli="$root/usr/bin/quorlin-cli"
for file in usr/bin/quorlin usr/bin/quorlin-sim usr/share/applications/quorlin.desktop \
            usr/share/icons/hicolor/scalable/apps/quorlin.svg usr/lib/udev/rules.d/60-quorlin-programmers.rules \
            usr/share/doc/quorlin/copyright usr/share/doc/quorlin/changelog.gz \
            usr/share/bash-completion/completions/quorlin-cli; do
  [ -e "$root/$file" ] || { echo "missing from the package: /$file"; exit 1; }
done
"$cli" --version | grep -q '[0-9]' || { echo "quorlin-cli --version printed no version"; exit 1; }
"$cli" --help | grep -q 'ports' || { echo "quorlin-cli --help lists no commands"; exit 1; }
"$cli" ports --json | python3 -c 'import json, sys; assert isinstance(json.load(sys.stdin)["Ports"], list)'
for page in quorlin quorlin-cli quorlin-sim; do
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "$page" ||
    { echo "man page $page.1 does not read"; exit 1; }
done
echo "package ok: $deb"

#!/usr/bin/env bash
# Builds in Release (build-release) and makes build-release/quorlin_<version>_amd64.deb,
# then checks it with lintian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
quorlin_install_deps
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_PACKAGE=ON \
      -DQUORLIN_TESTS=OFF -DQUORLIN_BENCH=OFF >/dev/null
cmake --build "$build" -j2
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^project(Quorlin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$build/quorlin_${version}_amd64.deb"
lintian --fail-on error "$deb"
echo "$deb"

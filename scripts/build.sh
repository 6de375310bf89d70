#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize]
# Prints the build folder on its last line.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

builddir="$top/build"
# Let ccache share results between checkouts of the tree in other folders.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  builddir="$top/build-asan"
  extra+=(-DHM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

cmake -S "$top" -B "$builddir" -G Ninja "${extra[@]}" >&2
cmake --build "$builddir" -j "$(nproc)" >&2
echo "$builddir"

#!/usr/bin/env bash
# Regenerates the seed corpus in fuzz/corpus with the library's writers.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$top/build-fuzz}"
bash "$top/scripts/install-deps.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHM_FUZZ=ON -DHM_BUILD_TESTS=OFF -DHM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_make_seeds
rm -rf "$top/fuzz/corpus"
ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_make_seeds" "$top/fuzz/corpus"
du -sh "$top/fuzz/corpus"

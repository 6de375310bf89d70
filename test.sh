#!/usr/bin/env bash
# Sets up everything and runs all tests. Usage: ./test.sh [--sanitize]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

bash "$top/scripts/install-deps.sh"
builddir="$(bash "$top/scripts/build.sh" "$@" | tail -n 1)"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
if [ "${1:-}" = "--sanitize" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cd "$builddir"
ctest --output-on-failure -j "$(nproc)"

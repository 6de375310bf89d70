#!/usr/bin/env bash
# Sets up everything and runs all tests. Usage: ./test.sh [--sanitize] [--short]
# --short leaves out the whole-case walk of the real program, the longest
# test (for a quick run while working; CI runs everything).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

build_args=()
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) build_args+=(--sanitize) ;;
    --short) ctest_args+=(-E GLSmokeCaseTest) ;;
    *) echo "test.sh: unknown option '$arg' (use --sanitize, --short)" >&2; exit 2 ;;
  esac
done

bash "$top/scripts/install-deps.sh"
builddir="$(bash "$top/scripts/build.sh" "${build_args[@]}" | tail -n 1)"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
if [ ${#build_args[@]} -gt 0 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cd "$builddir"
ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}"

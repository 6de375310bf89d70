#!/usr/bin/env bash
# Builds the fuzz targets (clang, HM_FUZZ=ON) and runs each for SECONDS.
# Usage: fuzz/run.sh SECONDS [TARGET...]    (targets: objectstream unescape
# respack tokenfile xml expression config stringtable script soundtrack
# imagefiles glyphfont anim theme emitter profile movie swfheader hoscript cutscene dialogue treefile hostate mapscript journal hmdialog classic scenescript holerects scenestate gamepuzzles tracing puzzlehost puzzlemodules playbot; all by default)
# FUZZ_JOBS=n runs n targets at once (default 1); FUZZ_BUILD_DIR moves the
# build (default build-fuzz); FUZZ_GAME_DIR=dir plays the player bot over
# the packs another build made there (build/game) instead of making them
# under the sanitizers. The corpus grows in <build>/corpus/<target>,
# any crash, leak, timeout or out-of-memory input is kept in
# <build>/findings/<target>/, and the script then fails.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift
all_targets=(objectstream unescape respack tokenfile xml expression
             config stringtable script soundtrack imagefiles glyphfont anim theme emitter profile movie swfheader hoscript cutscene dialogue treefile hostate mapscript journal hmdialog classic scenescript holerects scenestate gamepuzzles tracing puzzlehost puzzlemodules playbot)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
jobs="${FUZZ_JOBS:-1}"
build="${FUZZ_BUILD_DIR:-$top/build-fuzz}"
game_dir="${FUZZ_GAME_DIR:-}"
if [ -n "$game_dir" ]; then
  if [ ! -d "$game_dir" ]; then
    echo "FUZZ_GAME_DIR: no folder '$game_dir'" >&2
    exit 2
  fi
  game_dir="$(cd "$game_dir" && pwd)"
fi

bash "$top/scripts/install-deps.sh"
# -O1 with line tables: the sanitizers' reports keep their lines, and the
# build takes about half the time of -O2 -g.
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DHM_FUZZ=ON -DHM_BUILD_TESTS=OFF -DHM_BUILD_BENCH=OFF -DHM_FUZZ_GAME_DIR="$game_dir" >/dev/null
cmake --build "$build" --target fuzz_all

# Inputs larger than the seeds give the readers room to go wrong.
max_len() {
  case "$1" in
    respack | glyphfont | movie) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# A read takes milliseconds, so ten seconds is a hang. The player bot plays
# a few hundred steps of the real game an input and watches its own frames
# for hangs (processor time), so its limit only stops a run that is stuck.
time_limit() {
  case "$1" in
    playbot) echo 900 ;;
    *) echo 10 ;;
  esac
}

# The entropic schedule keeps every feature seen fewer than its threshold
# times (255) as rare, and looks each feature an input reaches up in that
# list: targets that reach tens of thousands of features spent half their
# time there. A lower threshold keeps the list short; at equal time it ran
# about twice the inputs and reached more features. The player bot runs a
# few hundred inputs an hour, each reaching a hundred thousand features:
# there the plain schedule ran half again as many and reached more.
schedule() {
  case "$1" in
    classic | gamepuzzles | puzzlehost | puzzlemodules | tracing)
      echo -entropic_feature_frequency_threshold=16 ;;
    playbot) echo -entropic=0 ;;
    *) echo -entropic=1 ;;
  esac
}

# Readers that warn on stderr for older forms would flood the log; the
# fuzzer keeps its own reports.
quiet() {
  case "$1" in
    objectstream | config | glyphfont) echo -close_fd_mask=2 ;;
    *) echo -close_fd_mask=0 ;;
  esac
}

run_one() {
  local t="$1"
  local corpus="$build/corpus/$t" findings="$build/findings/$t" log="$build/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  cp -n "$top/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
  local dict=()
  [ -f "$top/fuzz/dict/$t.dict" ] && dict=("-dict=$top/fuzz/dict/$t.dict")
  (cd "$build" && UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz/fuzz_$t" "${dict[@]}" \
    -max_total_time="$seconds" -timeout="$(time_limit "$t")" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len="$(max_len "$t")" "$(quiet "$t")" "$(schedule "$t")" -print_final_stats=1 -artifact_prefix="$findings/" "$corpus") >"$log" 2>&1
}

pids=()
names=()
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$t" ]; then
    echo "unknown target: $t" >&2
    exit 2
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzzing $t for ${seconds}s"
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done

failed=0
for i in "${!pids[@]}"; do
  t="${names[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  log="$build/logs/$t.log"
  # A run that ended before its first report has no figures (and grep then
  # fails, which must not end the script).
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -n 1 | cut -d' ' -f2)
  ft=$( (grep -o 'ft: [0-9]*' "$log" || true) | tail -n 1 | cut -d' ' -f2)
  printf '%-13s runs %-10s exec/s %-7s cov %-6s ft %-6s' "$t" "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}"
  # libFuzzer also keeps its slow inputs there: they are no findings.
  found=$(find "$build/findings/$t" -type f ! -name 'slow-unit-*' | sort)
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    failed=1
    echo " FAILED (exit $status); log: $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 5 || true
    for f in $found; do
      echo "  kept: $f"
      base64 -w 76 "$f" | head -n 40 | sed 's/^/    /'
    done
  else
    echo " ok"
  fi
done
exit "$failed"

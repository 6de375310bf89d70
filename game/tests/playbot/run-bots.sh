#!/usr/bin/env bash
# Runs player bots side by side for a while and adds up what they did.
#   game/tests/playbot/run-bots.sh [-n BOTS] [-m MINUTES] [-c RUN_MINUTES] [-s FIRST_SEED]
#                                  [-b BUILD_DIR] [-o OUT_DIR] [-- HM_PLAYBOT_ARGS...]
# Each of the BOTS workers plays seed after seed (FIRST_SEED + worker, then
# + BOTS each time), each seed RUN_MINUTES long (a finisher run after each),
# until MINUTES have passed. Every run's output is kept in OUT_DIR as
# seed-N.log; the totals of all runs and the seeds that found a fault (with
# their first report line) are printed at the end and kept in
# OUT_DIR/totals.txt. Use -b build-asan for the sanitizer build. Exit 1 when
# any run found a fault.
set -uo pipefail

bots=4 minutes=60 run_minutes=10 first=1000 build="" out=""
while getopts "n:m:c:s:b:o:h" opt; do
  case $opt in
    n) bots=$OPTARG ;;
    m) minutes=$OPTARG ;;
    c) run_minutes=$OPTARG ;;
    s) first=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
extra=("$@")

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${build:-$top/build}"
bot="$build/game/hm_playbot"
if [ ! -x "$bot" ]; then
  echo "run-bots: no $bot (build it first)" >&2
  exit 2
fi
out="${out:-$build/playbot-runs-$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$out" || exit 2
end=$(($(date +%s) + minutes * 60))

worker() {
  local seed=$1
  while :; do
    local left=$(((end - $(date +%s)) / 60))
    [ "$left" -ge 1 ] || break
    local span=$((left < run_minutes ? left : run_minutes))
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "$bot" --seed "$seed" --minutes "$span" --totals --report 2000 "${extra[@]}" >"$out/seed-$seed.log" 2>&1
    echo "exit=$?" >>"$out/seed-$seed.log"
    seed=$((seed + bots))
  done
}

echo "run-bots: $bots bots for $minutes minutes, runs of $run_minutes minutes, seeds from $first, output in $out"
for ((i = 0; i < bots; ++i)); do worker $((first + i)) & done
wait

# The totals lines ("playbot-totals key=value ...") added up.
cat "$out"/seed-*.log | awk '
  /^playbot-totals / {
    ++runs
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] != "seed" && kv[1] != "worst_frame_cpu") sum[kv[1]] += kv[2] }
  }
  END {
    printf "runs %d, %.2f hours of play (%.2f game hours), %d steps, %d frames\n", runs, sum["wall_s"] / 3600,
      sum["game_s"] / 3600, sum["steps"], sum["frames"]
    printf "restarts %d: %d quits, %d kills in process, %d child processes killed (SIGKILL), %d later starts\n",
      sum["restarts"], sum["quits"], sum["kills"], sum["child_kills"], sum["later_starts"]
    printf "loads held to the ledger %d, places completed %d, puzzles solved %d (skipped %d), case ends %d (%d by play)\n",
      sum["ledger_loads"], sum["places_completed"], sum["puzzles_solved"], sum["puzzles_skipped"], sum["case_ends"],
      sum["case_ends_by_play"]
    printf "finisher: %d of %d runs to the case end\n", sum["finisher_ends"], sum["finisher_runs"]
    tolerated = ""
    for (k in sum) if (k ~ /^tolerated_/) tolerated = tolerated " " substr(k, 11) "=" sum[k]
    if (tolerated != "") print "tolerated findings:" tolerated
  }' | tee "$out/totals.txt"
failed=0
for log in "$out"/seed-*.log; do
  grep -q "^exit=0" "$log" && continue
  failed=$((failed + 1))
  echo "  $(basename "$log" .log): $(grep -m1 -E "VIOLATION|ERROR|Sanitizer|^exit=" "$log" | cut -c1-240)" >>"$out/failed.txt"
done
echo "runs that found a fault (a violation, a crash, a sanitizer report): $failed" | tee -a "$out/totals.txt"
[ "$failed" -eq 0 ] || tee -a "$out/totals.txt" <"$out/failed.txt"
[ "$failed" -eq 0 ]

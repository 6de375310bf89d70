#!/bin/bash
# Processor share of the real program at its title screen under software
# OpenGL, with the frames it drew, its minor page faults and its peak memory
# in that time, for one or more programs side by side: each program starts on
# the same virtual X server with a fresh per-user folder, its logos are
# skipped and a new player named, and once the title screen is on top (read
# from the program's HM_TEST_STATUS file) utime + stime and minflt of
# /proc/<pid>/stat and its frame count are read over the given seconds, with
# the most VmRSS of /proc/<pid>/status read each second (at the title), then
# VmHWM (the peak since the start, the game's logos included). A program
# given as love:DIR is a LÖVE program in DIR that draws the same title and
# writes the same status file to PEER_STATUS ("frame N", "top MainMenu"),
# run as `love DIR`. The programs run in turns, the order swapped every
# round; the medians per program, and the highest share of any window,
# close the report. Mesa's own threads count in the share and the faults.
#   bench/title_cpu.sh [--seconds N] [--rounds R] [--seed S] PROGRAM|love:DIR ...
# --seed S gives the game HM_RANDOM_SEED=S (7: ghosts fade in the windows).
# Needs xvfb-run and xdotool (runs itself under xvfb-run without a display).
# bench_menuidle measures the frame loop itself in process.
set -euo pipefail

seconds=20
rounds=3
seed=
progs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    love:*) progs+=("love:$(realpath "${1#love:}")"); shift ;;
    *) progs+=("$(realpath "$1")"); shift ;;
  esac
done
[ ${#progs[@]} -gt 0 ] || progs=("$(realpath build/game/hollowmere)")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --seconds "$seconds" --rounds "$rounds" \
    ${seed:+--seed "$seed"} "${progs[@]}"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
hz=$(getconf CLK_TCK)

home=
pid=
cleanup() {
  # The game answers a termination signal with its quit question.
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$home" ]; then rm -rf "$home"; fi
  pid=
  home=
}

# One program at its title: prints "share% fps ms-per-frame faults/s peakMB".
# Runs in a subshell of its own, which cleans up after itself.
measure() {
  trap cleanup EXIT
  home=$(mktemp -d /tmp/title_cpu.XXXXXX)
  local status=$home/status
  case "$1" in
    love:*) HOME=$home XDG_DATA_HOME=$home/data PEER_STATUS=$status love "${1#love:}" >/dev/null 2>&1 & ;;
    *) env HOME="$home" XDG_DATA_HOME="$home/data" HM_TEST_STATUS="$status" ${seed:+HM_RANDOM_SEED=$seed} "$1" \
         >/dev/null 2>&1 & ;;
  esac
  pid=$!
  local top="" named=0
  for _ in $(seq 1 1200); do
    kill -0 "$pid" 2>/dev/null || { echo "$1 ended before its title screen" >&2; exit 1; }
    top=$(sed -n 's/^top //p' "$status" 2>/dev/null || true)
    case "$top" in
      *SplashScreen*) xdotool key Escape ;;
      *CreateProfileDialog*)
        if [ $named = 0 ]; then xdotool type --delay 50 Ann; xdotool key Return; named=1; fi ;;
      MainMenu) break ;;
    esac
    sleep 0.1
  done
  [ "$top" = MainMenu ] || { echo "$1 reached no title screen" >&2; exit 1; }
  sleep 2  # the title's first pictures uploaded
  local t0 f0 m0 t1 f1 m1 a b peak
  read -r t0 m0 < <(awk '{print $14 + $15, $10}' "/proc/$pid/stat")
  f0=$(sed -n 's/^frame //p' "$status"); a=$(date +%s.%N)
  # The most memory while at the title, read each second.
  local rss most=0
  for _ in $(seq 1 "$seconds"); do
    sleep 1
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    [ "$rss" -gt "$most" ] && most=$rss
  done
  read -r t1 m1 < <(awk '{print $14 + $15, $10}' "/proc/$pid/stat")
  f1=$(sed -n 's/^frame //p' "$status"); b=$(date +%s.%N)
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  cleanup
  awk -v t=$((t1 - t0)) -v hz="$hz" -v f=$((f1 - f0)) -v m=$((m1 - m0)) -v a="$a" -v b="$b" -v peak="$peak" \
    -v most="$most" 'BEGIN {
    s = t / hz; w = b - a
    printf "%.1f %.1f %.2f %.0f %.1f %.1f\n", 100 * s / w, f / w, (f > 0 ? 1000 * s / f : 0), m / w, peak / 1024,
      most / 1024 }'
}

declare -A results
n=${#progs[@]}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq 1 "$rounds"); do
  for k in $(seq 0 $((n - 1))); do
    i=$(( r % 2 ? k : n - 1 - k ))
    line=$(measure "${progs[$i]}")
    read -r share fps per faults peak title <<<"$line"
    printf "round %d  %-46s %6.1f%% of a core  %5.1f frames/s  %6.2f ms a frame  %7.0f faults/s  %6.1f MB peak  %6.1f MB at the title\n" \
      "$r" "${progs[$i]}" "$share" "$fps" "$per" "$faults" "$peak" "$title"
    results[$i]="${results[$i]:-}$line
"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
for i in $(seq 0 $((n - 1))); do
  printf "%s" "${results[$i]}" | awk -v p="${progs[$i]}" '
    NF == 6 { for (k = 1; k <= 6; ++k) v[k, NR] = $k; n = NR }
    function med(k,   i, j, t, a) { for (i = 1; i <= n; ++i) a[i] = v[k, i]
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)] }
    function most(k,   i, m) { m = v[k, 1]; for (i = 2; i <= n; ++i) if (v[k, i] > m) m = v[k, i]; return m }
    END { printf "median  %-46s %6.1f%% of a core (highest %.1f%%)  %5.1f frames/s  %6.2f ms a frame  %7.0f faults/s  %6.1f MB peak  %6.1f MB at the title\n",
            p, med(1), most(1), med(2), med(3), med(4), med(5), med(6) }'
done

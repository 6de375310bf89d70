#!/bin/bash
# Processor share of the real program at its title screen under software
# OpenGL, with the frames it drew in that time, for one or more builds side
# by side: each program starts on the same virtual X server with a fresh
# per-user folder, its logos are skipped and a new player named, and once
# the title screen is on top (read from the program's HM_TEST_STATUS file)
# utime + stime of /proc/<pid>/stat and its frame count are read over the
# given seconds. The programs run in turns, the order swapped every round;
# the medians per program close the report. Mesa's own threads count in the
# share, so processor time per frame is the figure to compare.
#   bench/title_cpu.sh [--seconds N] [--rounds R] PROGRAM [PROGRAM...]
# Needs xvfb-run and xdotool (runs itself under xvfb-run without a display).
# bench/exe_idle_cpu.sh is the single-program, fixed-wait original;
# bench_menuidle measures the frame loop itself in process.
set -euo pipefail

seconds=20
rounds=3
progs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) progs+=("$(realpath "$1")"); shift ;;
  esac
done
[ ${#progs[@]} -gt 0 ] || progs=("$(realpath build/game/hollowmere)")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --seconds "$seconds" --rounds "$rounds" "${progs[@]}"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
hz=$(getconf CLK_TCK)

home=
pid=
cleanup() {
  # It answers a termination signal with its quit question.
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$home" ]; then rm -rf "$home"; fi
  pid=
  home=
}

# One program at its title: prints "share% fps ms-per-frame". Runs in a
# subshell of its own, which cleans up after itself.
measure() {
  trap cleanup EXIT
  home=$(mktemp -d /tmp/title_cpu.XXXXXX)
  local status=$home/status
  HOME=$home XDG_DATA_HOME=$home/data HM_TEST_STATUS=$status "$1" >/dev/null 2>&1 &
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
  local t0 f0 t1 f1 a b
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat"); f0=$(sed -n 's/^frame //p' "$status"); a=$(date +%s.%N)
  sleep "$seconds"
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat"); f1=$(sed -n 's/^frame //p' "$status"); b=$(date +%s.%N)
  cleanup
  awk -v t=$((t1 - t0)) -v hz="$hz" -v f=$((f1 - f0)) -v a="$a" -v b="$b" 'BEGIN {
    s = t / hz; w = b - a; printf "%.1f %.1f %.2f\n", 100 * s / w, f / w, (f > 0 ? 1000 * s / f : 0) }'
}

declare -A results
n=${#progs[@]}
for r in $(seq 1 "$rounds"); do
  for k in $(seq 0 $((n - 1))); do
    i=$(( r % 2 ? k : n - 1 - k ))
    line=$(measure "${progs[$i]}")
    read -r share fps per <<<"$line"
    printf "round %d  %-50s %6.1f%% of a core  %5.1f frames/s  %6.2f ms of processor per frame\n" \
      "$r" "${progs[$i]}" "$share" "$fps" "$per"
    results[$i]="${results[$i]:-}$share $fps $per
"
  done
done
echo
for i in $(seq 0 $((n - 1))); do
  printf "%s" "${results[$i]}" | awk -v p="${progs[$i]}" '
    NF == 3 { s[NR] = $1; f[NR] = $2; m[NR] = $3; n = NR }
    function med(a,   i, j, t) { for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)] }
    END { printf "median  %-50s %6.1f%% of a core  %5.1f frames/s  %6.2f ms of processor per frame\n", p, med(s), med(f), med(m) }'
done

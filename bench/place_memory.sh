#!/bin/bash
# Memory of the real program in the busiest place of the sample case (the
# mill's back room, c01_puzzles: its background and forty things on the
# shelves, under the HUD), beside a LÖVE program that draws the same
# pictures. The game starts on a virtual X server with a per-user folder
# holding a saved player (game/tests/data/rope_in_flight.dat, Ada); its logos
# are skipped, Play opens the case map (tips read with their OK) and the map's
# back room is clicked until the log says the place was entered. A program
# given as love:DIR runs as `love DIR` and writes "top Place" to PEER_STATUS
# once it draws. Then, over the given seconds, the most VmRSS of
# /proc/<pid>/status read each second (in the place) and VmHWM (the peak since
# the start: logos, title and map included for the game) are read, with the
# processor share and frames. The programs run in turns, the order swapped
# every round; the medians per program close the report.
#   bench/place_memory.sh [--seconds N] [--rounds R] PROGRAM|love:DIR ...
# Needs xvfb-run and xdotool (runs itself under xvfb-run without a display).
set -euo pipefail

seconds=10
rounds=3
progs=()
here=$(cd "$(dirname "$0")" && pwd)
saved=$here/../game/tests/data/rope_in_flight.dat
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    love:*) progs+=("love:$(realpath "${1#love:}")"); shift ;;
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
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$home" ]; then rm -rf "$home"; fi
  pid=
  home=
}

# A click at a point of the program's window.
click() {
  local win
  win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  if [ -n "$win" ]; then
    xdotool mousemove --window "$win" "$1" "$2" click 1
  else
    xdotool mousemove "$1" "$2" click 1
  fi
}

# Brings the game into the back room; fails when it does not get there.
enterPlace() {
  local status=$1 log=$2 top played=0 entered=0
  for _ in $(seq 1 1800); do
    kill -0 "$pid" 2>/dev/null || { echo "$3 ended before the place" >&2; exit 1; }
    if grep -q "Enter Scene: c01_puzzles.hos" "$log" 2>/dev/null; then entered=1; break; fi
    top=$(sed -n 's/^top //p' "$status" 2>/dev/null || true)
    case "$top" in
      *SplashScreen*) xdotool key Escape ;;
      MainMenu) [ $played = 0 ] && { click 512 332; played=1; } ;;
      HMTipMode)
        sleep 1
        read -r x y < <(sed -n 's/.*P: Tip shown, OK at \([0-9]*\),\([0-9]*\).*/\1 \2/p' "$log" | tail -1)
        [ -n "${x:-}" ] && click "$x" "$y" ;;
      SceneManager) sleep 1; click 830 580 ;;
    esac
    sleep 0.1
  done
  [ $entered = 1 ] || { echo "$3 did not enter the back room (top: $top)" >&2; exit 1; }
}

# One program in the place: prints "share% fps peakMB placeMB".
measure() {
  trap cleanup EXIT
  home=$(mktemp -d /tmp/place_memory.XXXXXX)
  local status=$home/status
  case "$1" in
    love:*)
      HOME=$home XDG_DATA_HOME=$home/data PEER_STATUS=$status love "${1#love:}" >/dev/null 2>&1 &
      pid=$!
      for _ in $(seq 1 600); do
        [ "$(sed -n 's/^top //p' "$status" 2>/dev/null)" = Place ] && break
        sleep 0.1
      done ;;
    *)
      local folder=$home/data/Brightwell/Hollowmere
      mkdir -p "$folder"
      cp "$saved" "$folder/hm.dat"
      env HOME="$home" XDG_DATA_HOME="$home/data" HM_TEST_STATUS="$status" "$1" >/dev/null 2>&1 &
      pid=$!
      enterPlace "$status" "$folder/hm.log" "$1" ;;
  esac
  sleep 3  # the place's pictures uploaded, its fade-in done
  local t0 f0 t1 f1 a b peak rss most=0
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  f0=$(sed -n 's/^frame //p' "$status"); a=$(date +%s.%N)
  for _ in $(seq 1 "$seconds"); do
    sleep 1
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    [ "$rss" -gt "$most" ] && most=$rss
  done
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  f1=$(sed -n 's/^frame //p' "$status"); b=$(date +%s.%N)
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  cleanup
  awk -v t=$((t1 - t0)) -v hz="$hz" -v f=$((f1 - f0)) -v a="$a" -v b="$b" -v peak="$peak" -v most="$most" 'BEGIN {
    w = b - a; printf "%.1f %.1f %.1f %.1f\n", 100 * t / hz / w, f / w, peak / 1024, most / 1024 }'
}

declare -A results
n=${#progs[@]}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq 1 "$rounds"); do
  for k in $(seq 0 $((n - 1))); do
    i=$(( r % 2 ? k : n - 1 - k ))
    line=$(measure "${progs[$i]}")
    read -r share fps peak place <<<"$line"
    printf "round %d  %-46s %6.1f%% of a core  %5.1f frames/s  %6.1f MB peak  %6.1f MB in the place\n" \
      "$r" "${progs[$i]}" "$share" "$fps" "$peak" "$place"
    results[$i]="${results[$i]:-}$line
"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
for i in $(seq 0 $((n - 1))); do
  printf "%s" "${results[$i]}" | awk -v p="${progs[$i]}" '
    NF == 4 { for (k = 1; k <= 4; ++k) v[k, NR] = $k; n = NR }
    function med(k,   i, j, t, a) { for (i = 1; i <= n; ++i) a[i] = v[k, i]
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)] }
    END { printf "median  %-46s %6.1f%% of a core  %5.1f frames/s  %6.1f MB peak  %6.1f MB in the place\n",
            p, med(1), med(2), med(3), med(4) }'
done

#!/bin/bash
# Processor share of the real program idling at its title screen under
# software OpenGL: hollowmere starts on a virtual X server with a fresh
# per-user folder, the logos are skipped with Escape (the loading screen
# swallows keys, the first run's name question ignores it), a new player's
# name is typed, then utime + stime of /proc/<pid>/stat are read over the
# idle time (30 s unless given).
#   bench/exe_idle_cpu.sh [build/game/hollowmere] [seconds]
# Needs xvfb-run and xdotool; runs itself under xvfb-run when there is no
# display.
set -euo pipefail

exe=$(realpath "${1:-build/game/hollowmere}")
seconds=${2:-30}
# -noreset: the program closes and reopens its video at start-up, and a
# server that resets as its last client leaves is gone in between.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$exe" "$seconds"
fi

home=$(mktemp -d /tmp/exe_idle_cpu.XXXXXX)
pid=
cleanup() {
  # It answers a termination signal with its quit question.
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# As the tests run it: Mesa's shader cache off.
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
log=$home/data/Brightwell/Hollowmere/hm.log

"$exe" &
pid=$!
for _ in $(seq 1 300); do
  grep -q "P: Finished onInitApp" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended during its start-up" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
# The logos and the loading screen.
for _ in $(seq 1 12); do
  xdotool key Escape
  sleep 0.5
done
xdotool type --delay 100 Ann
xdotool key Return
sleep 3
kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; cat "$log" >&2; exit 1; }
# The new player is saved at once (in the compressed hm.dat): the name
# question has closed.
python3 -c 'import sys, zlib; sys.exit(b"Ann" not in zlib.decompress(open(sys.argv[1], "rb").read()))' \
  "$home/data/Brightwell/Hollowmere/hm.dat" || { echo "no player was made" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
threads=$(awk '{print $20}' "/proc/$pid/stat")
awk -v t=$((after - before)) -v hz="$hz" -v a="$start" -v b="$end" -v n="$threads" 'BEGIN {
  s = t / hz; w = b - a;
  printf "real program at the title screen, software OpenGL: %.2f s of processor time in %.1f s = %.1f%% of one core (%d threads)\n", s, w, 100 * s / w, n }'

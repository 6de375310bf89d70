#!/bin/bash
# A real launch of the game to its title screen beside the LÖVE peer's
# launch to its first frame of the same title, under software OpenGL with no
# shader cache (cold), in turns, the order swapped every round. The game
# starts with a player made by an untimed first run, so the title comes
# after the logos, each skipped with Escape as soon as the game's
# HM_TEST_STATUS file says it shows; its time ends at the first status that
# has the title on top (written at the end of the frame that drew it). The
# peer's ends at the time it writes to PEER_FIRST with its first frame. Both
# are read from the moment the program is started; the game's first frame
# shown (its first status, a logo's) is noted too. Prints each launch, the
# medians and the ratio of the titles.
#   bench/launch_side_by_side.sh [--rounds R] GAME LOVE_DIR
# Needs xvfb-run and xdotool (runs itself under xvfb-run without a display).
set -euo pipefail

rounds=7
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: $0 [--rounds R] GAME LOVE_DIR" >&2; exit 2; }
game=$(realpath "$1")
peer=$(realpath "$2")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --rounds "$rounds" "$game" "$peer"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} MESA_SHADER_CACHE_DISABLE=true

work=$(mktemp -d /tmp/launch.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=
}
trap 'cleanup; rm -rf "$work"' EXIT
now() { date +%s.%N; }

# The game until its title is on top; with name set, a new player is made
# on the way. Prints the seconds from its start.
game_launch() {
  local home=$1 name=${2:-} status=$1/status start top skipped="" first=""
  rm -f "$status"
  start=$(now)
  HOME="$home" XDG_DATA_HOME="$home/data" HM_TEST_STATUS="$status" "$game" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 6000); do
    kill -0 "$pid" 2>/dev/null || { echo "the game ended before its title" >&2; exit 1; }
    top=$(sed -n 's/^top //p' "$status" 2>/dev/null || true)
    [ -n "$first" ] || [ -z "$top" ] || first=$(now)
    case "$top" in
      MainMenu) break ;;
      *SplashScreen*)
        # Once for each frame count seen, so every logo gets its key.
        frame=$(sed -n 's/^frame //p' "$status" 2>/dev/null || true)
        if [ "$frame" != "$skipped" ]; then xdotool key Escape; skipped=$frame; fi ;;
      *CreateProfileDialog*)
        if [ -n "$name" ]; then xdotool type --delay 20 "$name"; xdotool key Return; name=; fi ;;
    esac
    sleep 0.005
  done
  [ "$top" = MainMenu ] || { echo "the game reached no title" >&2; exit 1; }
  awk -v a="$start" -v b="$(now)" -v f="$first" 'BEGIN { printf "%.3f %.3f\n", b - a, f - a }'
  cleanup
}

peer_launch() {
  local home=$work/peer first=$work/peer/first start
  mkdir -p "$home"
  rm -f "$first"
  start=$(now)
  HOME="$home" XDG_DATA_HOME="$home/data" PEER_FIRST="$first" love "$peer" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 6000); do
    [ -s "$first" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "LÖVE ended before its first frame" >&2; exit 1; }
    sleep 0.005
  done
  [ -s "$first" ] || { echo "LÖVE showed no frame" >&2; exit 1; }
  awk -v a="$start" -v b="$(cat "$first")" 'BEGIN { printf "%.3f\n", b - a }'
  cleanup
}

mkdir -p "$work/game"
game_launch "$work/game" Ann >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
g=()
f=()
p=()
for r in $(seq 1 "$rounds"); do
  if [ $((r % 2)) = 1 ]; then a=$(game_launch "$work/game"); b=$(peer_launch); else b=$(peer_launch); a=$(game_launch "$work/game"); fi
  read -r title shown <<<"$a"
  echo "round $r  game $title s (first frame $shown s)  LÖVE $b s"
  g+=("$title")
  f+=("$shown")
  p+=("$b")
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
med() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
mg=$(med "${g[@]}")
mf=$(med "${f[@]}")
mp=$(med "${p[@]}")
echo "median  game $mg s (first frame $mf s)  LÖVE $mp s"
awk -v a="$mg" -v b="$mp" 'BEGIN { printf "game / LÖVE = %.2f\n", a / b }'

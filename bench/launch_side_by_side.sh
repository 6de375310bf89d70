#!/bin/bash
# A real launch of the game to its title screen beside the LÖVE peer's
# launch to its first frame of the same title, under software OpenGL with no
# shader cache (cold), in turns, the order swapped every round. The game
# starts with a player made by an untimed first run, so the title comes
# after the logos, each skipped with one Escape as soon as the game's
# HM_TEST_STATUS file names it (written after the frame that drew it is
# shown); its time ends at the first status that has the title on top. The
# peer's ends at the time it writes to PEER_FIRST with its first frame. Both
# are timed by launch_timer (built beside the game, bench/launch_timer/), from
# the moment it starts the program, reacting to the files as they are
# written (inotify) and sending keys with XTest, so no polling or tool start
# is in the times. The game's first frame shown (its first status, a
# logo's) is noted too. Prints each launch, the medians and the ratio of the
# titles.
#   bench/launch_side_by_side.sh [--rounds R] GAME LOVE_DIR
# Needs xvfb-run (runs itself under xvfb-run without a display).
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
timer=${LAUNCH_TIMER:-$(dirname "$game")/../bench/launch_timer}
[ -x "$timer" ] || { echo "no launch_timer at $timer (build target launch_timer, or set LAUNCH_TIMER)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --rounds "$rounds" "$game" "$peer"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} MESA_SHADER_CACHE_DISABLE=true

work=$(mktemp -d /tmp/launch.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The game until its title is on top; with name set, a new player is made
# on the way. Prints the seconds from its start to the title and to its
# first frame shown.
game_launch() {
  local home=$1 name=${2:-}
  HOME="$home" XDG_DATA_HOME="$home/data" "$timer" --status "$home/status" ${name:+--name "$name"} -- "$game" ||
    { echo "the game reached no title" >&2; exit 1; }
}

peer_launch() {
  local home=$work/peer
  mkdir -p "$home"
  HOME="$home" XDG_DATA_HOME="$home/data" "$timer" --first "$home/first" -- love "$peer" ||
    { echo "LÖVE showed no frame" >&2; exit 1; }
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

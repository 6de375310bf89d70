#!/usr/bin/env bash
# Sets up everything, builds, and starts the game. Arguments are passed to
# the game (e.g. --lang de, --wndclass Name).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

bash "$top/scripts/install-deps.sh"
builddir="$(bash "$top/scripts/build.sh" | tail -n 1)"
game="$builddir/game/hollowmere"

echo "Built everything in $builddir."
echo "The build draws the sample case (content/) and packs it beside the program."
echo "Its log is hm.log in \${XDG_DATA_HOME:-\$HOME/.local/share}/Brightwell/Hollowmere/."

if [ -n "${DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
# No display: the game runs on a virtual X server (-noreset keeps the server
# up while the game is its only client).
echo "No DISPLAY is set: starting the game on a virtual X server (xvfb-run); stop it with Ctrl+C."
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$game" "$@"

#!/usr/bin/env bash
# Runs a command on a virtual X server of its own. The server picks a free
# display number itself, so runs side by side never take the same one.
# Usage: scripts/xvfb-test.sh WIDTHxHEIGHTxDEPTH command [args...]
set -euo pipefail
screen="$1"
shift
dir="$(mktemp -d)"
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
# The server writes its display number once it takes connections.
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$dir/log" >&2
    echo "xvfb-test.sh: the X server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"

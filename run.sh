#!/usr/bin/env bash
# Sets up everything, builds, and starts the game.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

bash "$top/scripts/install-deps.sh"
builddir="$(bash "$top/scripts/build.sh" | tail -n 1)"

echo "Built everything in $builddir."
echo "The game itself is not built yet: only the foundation library and its tests exist so far."

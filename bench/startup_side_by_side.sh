#!/bin/bash
# Start-up to the main menu of two builds side by side: their bench_startup
# programs (each over the packs built beside its own program) run in turns,
# the order swapped every round, so a busy machine weighs on both alike.
# Prints each run's median and, per build, the median of its runs.
#   bench/startup_side_by_side.sh OLD/bench/bench_startup NEW/bench/bench_startup [rounds]
# Needs xvfb-run (runs itself under it when there is no display).
set -euo pipefail

a=$(realpath "$1")
b=$(realpath "$2")
rounds=${3:-5}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$a" "$b" "$rounds"
fi
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}

declare -A runs
one() {
  local ms
  ms=$("$1" 2>&1 | sed -n 's/^start-up to the main menu: median \([0-9]*\) ms.*/\1/p')
  [ -n "$ms" ] || { echo "$1 reported no start-up time" >&2; exit 1; }
  echo "  $2: $ms ms"
  runs[$2]="${runs[$2]:-} $ms"
}
for r in $(seq 1 "$rounds"); do
  echo "round $r"
  if [ $((r % 2)) = 1 ]; then one "$a" first; one "$b" second; else one "$b" second; one "$a" first; fi
done
med() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ma=$(echo "${runs[first]}" | med)
mb=$(echo "${runs[second]}" | med)
echo "first  $a: median $ma ms"
echo "second $b: median $mb ms"
awk -v a="$ma" -v b="$mb" 'BEGIN { printf "second / first = %.2f\n", b / a }'

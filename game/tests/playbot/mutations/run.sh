#!/usr/bin/env bash
# Plants each fault of this folder (a patch of the game) in a scratch copy of
# the tree, builds the player bot there and lets bots play it: a fault is
# caught when a bot reports it. Prints, per fault, caught or missed, the
# check that caught it, the seed and the bot's wall time to it.
#   game/tests/playbot/mutations/run.sh [-n BOTS] [-m MINUTES] [-s FIRST_SEED] [-o OUT] [PATCH...]
# BOTS bots (3) play side by side at low priority over the test case of
# game/tests/data/unknownthings, each for at most MINUTES (10), seeds
# FIRST_SEED (1) on; the first report ends the others. The scratch tree and
# its build are kept in build-mutations/ (later runs build only what a patch
# changes). Not part of ctest: run it when the ledger changes.
set -uo pipefail

bots=3 minutes=10 first=1 out=""
while getopts "n:m:s:o:h" opt; do
  case $opt in
    n) bots=$OPTARG ;;
    m) minutes=$OPTARG ;;
    s) first=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../../../.." && pwd)"
patches=("$@")
[ ${#patches[@]} -gt 0 ] || patches=("$here"/*.patch)
work="$top/build-mutations"
tree="$work/tree"
out="${out:-$work/runs-$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$tree" "$out" || exit 2

# The tree as it stands (committed or not); files that did not change keep
# their times, so the build redoes only what changed.
(cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$tree" || exit 2
export CCACHE_BASEDIR="$tree" CCACHE_NOHASHDIR=1
cmake -S "$tree" -B "$tree/build" -G Ninja >"$out/configure.log" 2>&1 || { echo "run: configure failed ($out/configure.log)"; exit 2; }
overlay="$tree/game/tests/data/unknownthings"

printf '%-34s %-7s %-6s %-8s %s\n' fault result seed time check | tee "$out/summary.txt"
for patch in "${patches[@]}"; do
  name="$(basename "$patch" .patch)"
  if ! patch -p1 -s -d "$tree" --dry-run <"$patch" >/dev/null; then
    printf '%-34s %s\n' "$name" "does not apply" | tee -a "$out/summary.txt"
    continue
  fi
  patch -p1 -s -d "$tree" <"$patch"
  if ! nice -n 10 cmake --build "$tree/build" --target hm_playbot hm_content_packs -j 3 >"$out/$name.build.log" 2>&1; then
    printf '%-34s %s\n' "$name" "does not build ($out/$name.build.log)" | tee -a "$out/summary.txt"
    patch -p1 -s -R -d "$tree" <"$patch"
    continue
  fi
  start=$(date +%s)
  for ((i = 0; i < bots; ++i)); do
    seed=$((first + i))
    # Each bot in a process group of its own (with the game processes it
    # forks), ended as a whole.
    (
      set -m
      SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy nice -n 10 "$tree/build/game/hm_playbot" --seed "$seed" \
        --minutes "$minutes" --overlay "$overlay" >"$out/$name.seed-$seed.log" 2>&1 &
      echo $! >"$out/$name.seed-$seed.pid"
      wait $!
      echo "exit=$? after=$(($(date +%s) - start))" >>"$out/$name.seed-$seed.log"
    ) &
  done
  # The first bot to end with a report ends the others.
  caught=""
  while [ -z "$caught" ]; do
    running=0
    for ((i = 0; i < bots; ++i)); do
      log="$out/$name.seed-$((first + i)).log"
      if grep -q "^exit=" "$log" 2>/dev/null; then
        grep -q "^exit=0" "$log" || caught=$((first + i))
      else
        running=1
      fi
    done
    [ "$running" -eq 1 ] || break
    [ -n "$caught" ] || sleep 5
  done
  for ((i = 0; i < bots; ++i)); do
    pid=$(cat "$out/$name.seed-$((first + i)).pid" 2>/dev/null)
    [ -n "$pid" ] && kill -- -"$pid" 2>/dev/null
  done
  wait
  if [ -n "$caught" ]; then
    log="$out/$name.seed-$caught.log"
    after=$(grep -m1 "^exit=" "$log" | sed 's/.*after=//')
    check=$(grep -m1 -E "VIOLATION|ERROR|Sanitizer" "$log" | sed 's/^playbot: VIOLATION at step [0-9]* ([^)]*): //' | cut -c1-160)
    printf '%-34s %-7s %-6s %-8s %s\n' "$name" caught "$caught" "${after}s" "$check" | tee -a "$out/summary.txt"
  else
    printf '%-34s %-7s %-6s %-8s %s\n' "$name" missed "-" "$((minutes * 60))s" "-" | tee -a "$out/summary.txt"
  fi
  patch -p1 -s -R -d "$tree" <"$patch"
done
echo "logs in $out"

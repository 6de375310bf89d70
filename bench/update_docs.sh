#!/bin/bash
# Runs the benchmarks that docs/benchmarks.md reports and rewrites its tables
# from what they print: the last cell of each row whose first cell names a
# benchmark, and the scale table between its two marker lines. Each figure
# is the benchmark's own median; the cell ends with the date and the
# machine's load average before and after the run. Every output is kept in
# BUILD/bench-results/.
#   bench/update_docs.sh [--build DIR] [--love DIR] [NAME...]
# NAME: containers controllers xml menuidle saves startup title launch scale
# (all by default; launch only with --love). --love DIR adds the LÖVE peer
# of the title (a folder `love` runs, see bench/title_cpu.sh) beside the
# game in the title's row and times the two launches to the title.
# The title and start-up runs need xvfb-run and xdotool (the launch, the
# launch_timer target built beside the game); the sample case's
# benchmarks need the content packs (hm_content_packs).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build"
love=
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath "$2"); shift 2 ;;
    --love) love=$(realpath "$2"); shift 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  names=(containers controllers xml menuidle saves startup title scale)
  [ -z "$love" ] || names+=(launch)
fi
doc="$top/docs/benchmarks.md"
out="$build/bench-results"
mkdir -p "$out"
cells="$out/cells.txt"
: >"$cells"

load() { cut -d' ' -f1 /proc/loadavg; }
# Runs a command into out/NAME.txt, noting the load before and after.
run() {
  local name=$1
  shift
  local before
  before=$(load)
  echo "== $name: $*" >&2
  "$@" >"$out/$name.txt" 2>&1 || { echo "$name failed; its output: $out/$name.txt" >&2; tail -20 "$out/$name.txt" >&2; exit 1; }
  echo "$before-$(load)" >"$out/$name.load"
}
stamp() { echo "$(date +%Y-%m-%d), load $(cat "$out/$1.load")"; }
# The first match of an extended regular expression's group 1 in a file
# (the expression may hold slashes).
pick() {
  local d=$'\001'
  sed -En "s$d$2$d\\1${d}p" "$out/$1.txt" | head -1
}
cell() { printf '%s\t%s\n' "$1" "$2" >>"$cells"; }

for name in "${names[@]}"; do
  case "$name" in
    containers)
      run containers "$build/bench/bench_containers"
      ratios=$(awk '/^Hash \/ unordered_map, [0-9]+ keys/ { r = $0; sub(/.*= +/, "", r); sub(/x.*/, "", r)
                     printf "%s%s at %s keys", (n++ ? ", " : ""), r, $4 }' "$out/containers.txt")
      cell bench_containers "$ratios ($(stamp containers))" ;;
    controllers)
      # Three runs: the goal holds in each.
      for k in 1 2 3; do run "controllers$k" "$build/bench/bench_controllers"; done
      text=""
      for k in 1 2 3; do
        r=$(pick "controllers$k" '^controllers / hand-written loop: ([0-9.]+).*')
        c=$(pick "controllers$k" '^by a set of a linear path and a linear fade: +([0-9.]+) us')
        h=$(pick "controllers$k" '^by a loop written by hand: +([0-9.]+) us')
        text+="${text:+, }$r ($c against $h us)"
      done
      cell bench_controllers "$text in three runs ($(stamp controllers1))" ;;
    xml)
      run xml "$build/bench/bench_xml"
      cell bench_xml "$(pick xml '^XMLParser / expat: ([0-9.]+)') ($(pick xml '^XMLParser: +([0-9.]+) MB/s') against $(pick xml '^expat: +([0-9.]+) MB/s') MB/s; $(stamp xml))" ;;
    menuidle)
      run menuidle "$build/bench/bench_menuidle"
      cell bench_menuidle "$(pick menuidle '^main menu idle over.*: ([0-9.]+%) of one core.*') of a core ($(stamp menuidle))" ;;
    saves)
      run saves "$build/bench/bench_saves"
      cell bench_saves "one save $(pick saves '^one progress save.*median ([0-9.]+ ms).*'), flushed save $(pick saves '^one flushed save.*median ([0-9.]+ ms).*'); frames $(pick saves '^  frame time  with a save every frame +([0-9.]+ ms), without.*') with a save every frame against $(pick saves '^  frame time .*without +([0-9.]+ ms).*') without ($(stamp saves))" ;;
    startup)
      run startup env LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$build/bench/bench_startup"
      cell bench_startup "$(pick startup '^start-up to the main menu: median ([0-9]+ ms).*') ($(stamp startup))" ;;
    title)
      progs=("$build/game/hollowmere")
      [ -z "$love" ] || progs+=("love:$love")
      run title "$top/bench/title_cpu.sh" --seed 7 "${progs[@]}"
      game=$(grep '^median .*hollowmere' "$out/title.txt" | sed -E 's/^median +[^ ]+ +//' | tr -s ' ')
      text="the game: $game"
      if [ -n "$love" ]; then
        peer=$(grep '^median  love:' "$out/title.txt" | sed -E 's/^median +[^ ]+ +//' | tr -s ' ')
        share() { sed -E 's/^([0-9.]+)%.*/\1/' <<<"$1"; }
        faults() { sed -E 's/.* ([0-9]+) faults\/s.*/\1/' <<<"$1"; }
        peak() { sed -E 's/.* ([0-9.]+) MB peak.*/\1/' <<<"$1"; }
        title() { sed -E 's/.* ([0-9.]+) MB at the title.*/\1/' <<<"$1"; }
        ratio=$(awk -v a="$(share "$game")" -v b="$(share "$peer")" 'BEGIN { printf "%.2f", a / b }')
        mem=$(awk -v a="$(title "$game")" -v b="$(title "$peer")" 'BEGIN { printf "%.2f", a / b }')
        all=$(awk -v a="$(peak "$game")" -v b="$(peak "$peer")" 'BEGIN { printf "%.2f", a / b }')
        text+="; LÖVE: $peer; share $ratio, memory at the title $mem and peak since the start $all of LÖVE's"
      fi
      cell title_cpu.sh "$text (medians of 3 windows of 20 s, HM_RANDOM_SEED=7; $(stamp title))" ;;
    launch)
      [ -n "$love" ] || { echo "launch needs --love DIR" >&2; exit 2; }
      run launch "$top/bench/launch_side_by_side.sh" "$build/game/hollowmere" "$love"
      cell launch_side_by_side.sh "the game $(pick launch '^median +game ([0-9.]+ s).*') (its first frame $(pick launch '^median .*first frame ([0-9.]+ s).*')), LÖVE $(pick launch '^median .*LÖVE ([0-9.]+ s).*'): $(pick launch '^game / LÖVE = ([0-9.]+)') of LÖVE's (medians of 7 launches in turns; $(stamp launch))" ;;
    scale)
      run scale "$build/bench/bench_scale" ;;
    *) echo "unknown benchmark '$name'" >&2; exit 2 ;;
  esac
done

# The rows: the last cell of a row whose first cell holds a key.
tmp=$(mktemp)
awk -F'\t' -v cells="$cells" '
  BEGIN { while ((getline line < cells) > 0) { split(line, f, "\t"); text[f[1]] = f[2] } }
  /^\| / {
    split($0, c, "|")
    for (k in text) if (index(c[2], k)) {
      sub(/\| [^|]*\|[ ]*$/, "| " text[k] " |")
      break
    }
  }
  { print }' "$doc" >"$tmp"
# The scale table: the lines bench_scale prints after its medians' heading.
if [ -f "$out/scale.txt" ] && printf '%s\n' "${names[@]}" | grep -qx scale; then
  table=$(mktemp)
  {
    echo "| step | sample | large | ratio | work |"
    echo "|---|---|---|---|---|"
    awk '/^medians of/ {on = 1; getline; next}
         on && /^peak memory/ { printf "| peak memory | %s MB | %s MB | %s | |\n", $3, $5, $7; exit }
         on { n = split($0, w, /  +/)
              if (n >= 6) { by = w[6]; gsub(/[()]/, "", by); printf "| %s | %s | %s | %s | %s (%s) |\n", w[1], w[2], w[3], w[4], w[5], by } }' "$out/scale.txt"
    echo
    echo "Processor time of the game's thread (of the check's process for the case check), wall time in brackets; $(stamp scale)."
  } >"$table"
  awk -v table="$table" '
    /^<!-- scale table -->$/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- end of scale table -->$/ { skip = 0 }
    !skip { print }' "$tmp" >"$tmp.2"
  mv "$tmp.2" "$tmp"
  rm -f "$table"
fi
mv "$tmp" "$doc"
echo "rewrote $doc from $out" >&2

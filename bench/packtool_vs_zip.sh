#!/usr/bin/env bash
# qarpack against zip on the same content, whole commands side by side:
#  - `qarpack create -l L` and `zip -r -L` of a folder of 2,000 files (about
#    200 MB: script-like text, pixel-like data, noise), at levels 9 and 6, in
#    alternating rounds; prints the median wall time of each and the ratio of
#    the medians;
#  - the peak memory (/usr/bin/time -v) of `qarpack extract` and of `unzip`
#    on one entry of 100 MB.
# Usage: bench/packtool_vs_zip.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 5)
# Needs zip, unzip and /usr/bin/time (apt-get install zip unzip time); the
# content is made in a temporary folder ($TMPDIR) and removed at the end.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
rounds="${2:-5}"
qarpack="${QARPACK:-$build/tools/qarpack}"

for tool in zip unzip perl; do
  command -v "$tool" >/dev/null || { echo "this bench needs $tool (apt-get install zip unzip)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "this bench needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
[ -x "$qarpack" ] || { echo "no $qarpack: build first (scripts/build.sh)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/packtool-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Content like the game's: 40% text, 30% raw pixels, 30% noise (already
# compressed data), 20 to 180 kB each, in 17 folders; the same every run.
make_tree() {
  perl - "$@" <<'PERL'
use strict;
use warnings;
my ($dir, $count, $fixed) = @ARGV;
srand(2024);
my @words = (qw(scene object hidden key lamp door find the clock mirror candle return if then sprite x= y= 123 4567
               true false { }), "\n");
sub text { my $n = shift; my $s = ''; $s .= $words[int(rand(@words))] . ' ' while length($s) < $n; substr($s, 0, $n) }
sub pixels {
  my $n = shift; my $s = '';
  for (my $i = 0; length($s) < $n; ++$i) {
    my $noise = int(rand(8));
    $s .= pack('C4', (int($i / 4) % 256 + $noise) % 256, int($i / 64) % 256, 200 + $noise, 255);
  }
  substr($s, 0, $n)
}
open(my $random, '<:raw', '/dev/urandom') or die;
sub noise { my $n = shift; my $s; read($random, $s, $n) == $n or die; $s }
for my $i (0 .. $count - 1) {
  my $kind = $i % 10 < 4 ? 0 : ($i % 10 < 7 ? 1 : 2);
  my $size = $fixed || 20000 + int(rand(160000));
  my $sub = "$dir/Dir" . ($i % 17);
  mkdir $sub unless -d $sub;
  my @ext = ('txt', 'raw', 'ogg');
  open(my $out, '>:raw', "$sub/File_$i.$ext[$kind]") or die;
  print $out ($kind == 0 ? text($size) : $kind == 1 ? pixels($size) : noise($size));
  close($out) or die;
}
PERL
}

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "making the content in $work ..."
mkdir -p "$work/tree"
make_tree "$work/tree" 2000
du -s --block-size=1000000 "$work/tree" | awk '{ printf "content: 2000 files, %s MB\n", $1 }'

# One round: each command once, qarpack first on odd rounds and zip first on
# even ones, so that the machine's load strikes both alike.
run_qarpack() {
  rm -f "$work/out.qar"
  local t0; t0=$(now)
  "$qarpack" create -l "$1" "$work/out.qar" "$work/tree" >/dev/null
  awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }' >>"$work/qar-$1.times"
}
run_zip() {
  rm -f "$work/out.zip"
  local t0; t0=$(now)
  (cd "$work/tree" && zip -q -r "-$1" "$work/out.zip" .)
  awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }' >>"$work/zip-$1.times"
}

for level in 9 6; do
  run_qarpack "$level"; run_zip "$level"  # warm-up, not counted
  rm -f "$work/qar-$level.times" "$work/zip-$level.times"
  for ((r = 1; r <= rounds; ++r)); do
    if ((r % 2)); then run_qarpack "$level"; run_zip "$level"; else run_zip "$level"; run_qarpack "$level"; fi
  done
  q=$(median <"$work/qar-$level.times")
  z=$(median <"$work/zip-$level.times")
  printf 'level %s: qarpack create %.3f s, zip -r %.3f s (medians of %d); qarpack / zip = %.2f; sizes %s / %s MB\n' \
    "$level" "$q" "$z" "$rounds" "$(awk -v q="$q" -v z="$z" 'BEGIN { print q / z }')" \
    "$(stat -c %s "$work/out.qar" | awk '{ printf "%.1f", $1 / 1e6 }')" \
    "$(stat -c %s "$work/out.zip" | awk '{ printf "%.1f", $1 / 1e6 }')"
done

# Peak memory of extracting one entry of 100 MB (half text, half noise).
rm -rf "$work/tree" "$work/out.qar" "$work/out.zip"
mkdir -p "$work/big"
perl -e 'srand(7); my @w = qw(lamp door key clock the find); my $s = "";
         $s .= $w[int(rand(@w))] . " " while length($s) < 50000000; print substr($s, 0, 50000000)' >"$work/big/big.bin"
head -c 50000000 /dev/urandom >>"$work/big/big.bin"
"$qarpack" create -l 6 "$work/big.qar" "$work/big" >/dev/null
(cd "$work/big" && zip -q -6 "$work/big.zip" big.bin)
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
qpeak=$(peak "$qarpack" extract "$work/big.qar" "$work/x1")
zpeak=$(peak unzip -q "$work/big.zip" -d "$work/x2")
cmp -s "$work/big/big.bin" "$work/x1/big.bin" || { echo "qarpack extracted other bytes" >&2; exit 1; }
awk -v q="$qpeak" -v z="$zpeak" \
  'BEGIN { printf "extracting one 100 MB entry: peak memory qarpack %.1f MB, unzip %.1f MB\n", q / 1024, z / 1024 }'

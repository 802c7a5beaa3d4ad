#!/usr/bin/env bash
# Times the conversion of one large ARC/INFO export file, plain and compressed
# at both levels by e00conv, and checks that the three give the same bytes.
# Beside it: e00conv expanding the compressed file, the step a user would
# otherwise take first.
#
#   bench/e00_compressed.sh [RUNS]      (default 5; the median is reported)
#
# The input is GMT's intermediate-resolution shorelines (gmt coast -Rd -Di -W -M),
# copied seven times, each shifted by 0.1 degree of longitude: about 3.4 million
# points, 100 MB, single precision. Inputs are made once into
# $BUILD_DIR/bench-data/e00/ (build/ by default). Needs: gmt gmt-gshhg-low
# e00compr time, and a built tessaline-convert.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${1:-5}
work=$build/bench-data/e00
convert=$build/cli/tessaline-convert
for tool in gmt e00conv /usr/bin/time "$convert"; do
  command -v "$tool" > /dev/null || { echo "bench/e00_compressed.sh: missing $tool" >&2; exit 1; }
done
mkdir -p "$work"

if [[ ! -f $work/full.e00 ]]; then
  echo "making the inputs in $work"
  gmt coast -Rd -Di -W -M > "$work/coast.txt"
  python3 - "$work/coast.txt" "$work/plain.e00" <<'EOF'
import sys
arcs, arc = [], None
for line in open(sys.argv[1]):
    if line.startswith(">"):
        arc = []
        arcs.append(arc)
    else:
        x, y = line.split()[:2]
        arc.append((float(x), float(y)))
with open(sys.argv[2], "w", newline="") as out:
    out.write("EXP  0 /BENCH/COAST.E00\nARC  2\n")
    n = 0
    for copy in range(7):
        for arc in arcs:
            n += 1
            out.write("%10d%10d%10d%10d%10d%10d%10d\n" % (n, n, 0, 0, 0, 0, len(arc)))
            values = ["%14.7E%14.7E" % (x + copy * 0.1, y) for x, y in arc]
            for k in range(0, len(values), 2):
                out.write("".join(values[k:k + 2]) + "\n")
    out.write("%10d%10d%10d%10d%10d%10d%10d\n" % (-1, 0, 0, 0, 0, 0, 0))
    out.write("PRJ  2\nProjection    GEOGRAPHIC\nUnits         DD\nParameters\nEOP\nEOS\n")
EOF
  e00conv "$work/plain.e00" "$work/partial.e00" PARTIAL
  e00conv "$work/plain.e00" "$work/full.e00" FULL
fi

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# One timed command: wall seconds, CPU seconds, peak kB.
timed() { /usr/bin/time -f '%e %U %S %M' -o "$work/.time" "$@" > /dev/null 2>&1; awk '{print $1, $2 + $3, $4}' "$work/.time"; }

printf '%-34s %9s %9s %9s %10s\n' "run" "MB" "wall s" "cpu s" "peak kB"
for name in plain partial full; do
  input=$work/$name.e00
  rm -f "$work/.times"
  for ((i = 0; i < runs; ++i)); do timed "$convert" -q -f -o "$work/$name.bdy" "$input" >> "$work/.times"; done
  wall=$(cut -d' ' -f1 "$work/.times" | median)
  cpu=$(cut -d' ' -f2 "$work/.times" | median)
  peak=$(cut -d' ' -f3 "$work/.times" | sort -n | tail -1)
  printf '%-34s %9.1f %9s %9s %10s\n' "tessaline-convert $name.e00" \
    "$(echo "$(stat -c %s "$input") / 1048576" | bc -l)" "$wall" "$cpu" "$peak"
done
for name in partial full; do
  rm -f "$work/.times"
  for ((i = 0; i < runs; ++i)); do timed e00conv "$work/$name.e00" "$work/expanded.e00" NONE >> "$work/.times"; done
  printf '%-34s %9s %9s %9s %10s\n' "e00conv $name.e00 (expand only)" "" \
    "$(cut -d' ' -f1 "$work/.times" | median)" "$(cut -d' ' -f2 "$work/.times" | median)" \
    "$(cut -d' ' -f3 "$work/.times" | sort -n | tail -1)"
done

# The outputs without their five header lines (input name and date).
for name in plain partial full; do
  echo "$name: $(tail -n +6 "$work/$name.bdy" | sha256sum | cut -c1-12) $(tail -n +6 "$work/$name.bdy" | wc -l) lines"
done

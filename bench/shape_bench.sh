#!/usr/bin/env bash
# Times the conversion of a generated polyline shapefile (5 million points
# unless POINTS says otherwise). Nothing large is kept: the input and output
# live in a temporary folder.
#   bench/shape_bench.sh [POINTS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
points=${1:-5000000}
convert="$build/cli/tessaline-convert"
[[ -x "$convert" ]] || { echo "build tessaline-convert first ($convert)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make="$build/bench/make-shape"
if [[ ! -x "$make" ]]; then
  make="$work/make-shape"
  c++ -O2 -std=c++20 -o "$make" "$root/bench/make_shape.cpp"
fi
"$make" "$work/bench.shp" "$points"
echo "input: $points points, $(stat -c %s "$work/bench.shp") bytes"

best=""
for units in degrees metres; do
  for run in 1 2 3; do
    start=$(date +%s.%N)
    "$convert" -q -f -u "$units" -o "$work/bench.bdy" "$work/bench.shp" > /dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    echo "$units run $run: ${t}s"
  done
done
echo "output: $(stat -c %s "$work/bench.bdy") bytes, $(grep -c -- '^-1' "$work/bench.bdy") segments"

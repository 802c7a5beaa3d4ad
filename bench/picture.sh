#!/usr/bin/env bash
# The SVG picture of a 5-million-point boundary file: generates a MAPGEN file
# (bench/make_mapgen.cpp), converts it with tessaline-convert, then times
# WriteSvgPicture on the output and reports the picture's size and peak memory.
# Targets: under 10 MB and under a second. Where the desktop program is built,
# also opens the file in the Preview (offscreen) and times its redraws.
#
#   bench/picture.sh [RUNS]          (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=${BENCH_DIR:-$build/bench-data}
runs=${1:-5}
mkdir -p "$work"
cmake --build "$build" --target make-mapgen picture-bench tessaline-convert > /dev/null
input="$work/picture-5m.dat"
bdy="$work/picture-5m.bdy"
# make-mapgen's lines average 21.5 bytes: 108 MB is about 5 million points.
[ -f "$input" ] || "$build/bench/make-mapgen" "$input" 108
[ -f "$bdy" ] || "$build/cli/tessaline-convert" -q -f -o "$bdy" "$input" > /dev/null
echo "boundary file: $(stat -c %s "$bdy" | awk '{printf "%.1f MB", $1/1e6}')"
"$build/bench/picture-bench" "$bdy" "$work/picture-5m.svg" "$runs"
/usr/bin/time -f "SVG: %U s user, %S s system; peak memory %M KB" \
  "$build/bench/picture-bench" "$bdy" "$work/picture-5m.svg" 1 2>&1 | tail -1
if cmake --build "$build" --target tessaline-preview-bench > /dev/null 2>&1; then
  echo "Preview, canvas 1280 x 800:"
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f "Preview: %U s user, %S s system; peak memory %M KB" \
    "$build/ui/tessaline-preview-bench" "$bdy" "$runs" 2>&1 | grep -Ev "XDG_RUNTIME_DIR|propagateSizeHints"
fi

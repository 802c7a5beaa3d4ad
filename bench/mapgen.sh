#!/usr/bin/env bash
# MAPGEN throughput: converts a generated file of about 120 MB (LF and CR LF
# line ends) several times and reports the median rate and peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=${BENCH_DIR:-$build/bench-data}
size_mb=${MAPGEN_MB:-120}
runs=${RUNS:-5}
mkdir -p "$work"
convert="$build/cli/tessaline-convert"
for ends in lf crlf; do
  input="$work/mapgen-$ends.dat"
  [ -f "$input" ] || "$build/bench/make-mapgen" "$input" "$size_mb" "$ends"
  bytes=$(stat -c %s "$input")
  times=()
  peak=0
  for ((i = 0; i < runs; i++)); do
    out=$( { /usr/bin/time -f "%e %M" "$convert" -q -f -o "$work/out-$ends.bdy" "$input" > /dev/null; } 2>&1 | tail -1)
    times+=("${out% *}")
    kb=${out#* }
    ((kb > peak)) && peak=$kb
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  awk -v b="$bytes" -v t="$median" -v p="$peak" -v e="$ends" \
    'BEGIN {printf "MAPGEN %-4s %7.1f MB in %6.3f s median: %6.1f MB/s, peak memory %5.1f MB\n", e, b/1e6, t, b/1e6/t, p/1024}'
done

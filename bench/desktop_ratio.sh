#!/usr/bin/env bash
# Prints how much longer a conversion takes through the desktop program than
# through tessaline-convert: a MAPGEN file of 100,000 short segments, where the
# per-segment progress display costs the most. Best of a few runs each.
# Usage: bench/desktop_ratio.sh [SEGMENTS [POINTS_PER_SEGMENT [RUNS]]]
# Set DISPLAY (or run under xvfb-run) to measure on an X server; without one
# Qt's offscreen platform is used.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
segments=${1:-100000}
points=${2:-10}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$build/ui/make-short-mapgen" "$work/in.dat" "$segments" "$points"
best_cli=
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  "$build/cli/tessaline-convert" -q -f -o "$work/cli.bdy" "$work/in.dat" > /dev/null
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best_cli" ] || (( $(echo "$t < $best_cli" | bc -l) )); then best_cli=$t; fi
done
read -r best_ui best_quiet < <("$build/ui/tessaline-desktop-bench" "$work/in.dat" "$work/ui.bdy" "$runs" 2> /dev/null)
cmp -s <(tail -n +6 "$work/cli.bdy") <(tail -n +6 "$work/ui.bdy") || { echo "outputs differ" >&2; exit 1; }
printf 'file: %d segments of %d points (%s bytes), platform %s\n' "$segments" "$points" \
  "$(stat -c %s "$work/in.dat")" "${QT_QPA_PLATFORM:-xcb}"
printf 'tessaline-convert: %.3f s   desktop: %.3f s   ratio: %.2f\n' "$best_cli" "$best_ui" \
  "$(echo "$best_ui / $best_cli" | bc -l)"
# The same engine run with a host that shows nothing, in the desktop
# program's process: the same file cache and machine state as the desktop run.
printf 'quiet run in the same process: %.3f s   ratio: %.2f\n' "$best_quiet" \
  "$(echo "$best_ui / $best_quiet" | bc -l)"

#!/usr/bin/env bash
# Builds everything, then converts every bundled sample into build/samples-out
# and prints the completion reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
out="$build/samples-out"
mkdir -p "$out"
status=0
for f in "$root"/samples/*; do
  case "${f,,}" in
    *.dat|*.e00|*.txt|*.mif|*.dxf|*.shp) ;;
    *) continue ;;
  esac
  units=degrees
  [[ "$(basename "$f")" == *utm* || "$(basename "$f")" == *metres* ]] && units=metres
  echo "== $(basename "$f")"
  "$build/cli/tessaline-convert" -q -f -u "$units" -o "$out" "$f" || status=$?
done
echo "Boundary files written to $out"
exit $status

#!/usr/bin/env bash
# The cost of a batch: FILES small shapefiles of 50 points each (10,000
# unless FILES says otherwise) converted by one command, beside the same
# files converted one command each. A batch must cost no more per file the
# longer it is, so the one-command rate is printed for a tenth of the files
# too. Nothing is kept: the files live in a temporary folder.
#   bench/batch.sh [FILES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
files=${1:-10000}
convert="$build/cli/tessaline-convert"
make="$build/bench/make-shape"
[[ -x "$convert" && -x "$make" ]] || { echo "build tessaline-convert and make-shape first ($build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make" "$work/seed.shp" 50
mkdir "$work/all" "$work/tenth"
for ((i = 1; i <= files; i++)); do
  ln "$work/seed.shp" "$work/all/f$i.shp"
  ((i <= files / 10)) && ln "$work/seed.shp" "$work/tenth/f$i.shp"
done

# Seconds a command takes, as the shell's clock gives them.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
rate() { echo "scale=0; $1 / $2" | bc; }

one_all=$(cd "$work/all" && seconds "$convert" -q -f -u metres ./*.shp)
one_tenth=$(cd "$work/tenth" && seconds "$convert" -q -f -u metres ./*.shp)
each=$(cd "$work/all" && seconds sh -c "for f in ./*.shp; do '$convert' -q -f -u metres \"\$f\"; done")
printf 'one command, %6d files: %7.2f s, %6d files/s\n' "$files" "$one_all" "$(rate "$files" "$one_all")"
printf 'one command, %6d files: %7.2f s, %6d files/s\n' "$((files / 10))" "$one_tenth" \
  "$(rate "$((files / 10))" "$one_tenth")"
printf 'one command a file, %6d: %7.2f s, %6d files/s\n' "$files" "$each" "$(rate "$files" "$each")"

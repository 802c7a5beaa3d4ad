#!/usr/bin/env bash
# Benchmarks against peer converters: builds tessaline-convert (Release),
# prepares large inputs from GMT's real coastlines and borders (once; kept in
# the build folder), then times whole conversions beside ogr2ogr, gmt convert
# and cat, and rewrites the results in bench/README.md and bench/throughput.svg.
#
#   bench/run.sh [--runs N] [--only shape,mif,dxf,mapgen,e00,psu,desktop] [--1gb] [--report]
#
# Needs: g++ cmake ninja-build gdal-bin gmt gmt-gshhg-low python3-ezdxf time
# (and qt6-base-dev for the desktop program). BUILD_DIR picks the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$build/bench-data
python=/usr/bin/python3  # Debian's, for python3-ezdxf

missing=()
for tool in cmake ninja ogr2ogr gmt /usr/bin/time $python; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
$python -c 'import ezdxf' 2> /dev/null || missing+=(python3-ezdxf)
if ((${#missing[@]})); then
  echo "bench/run.sh: missing ${missing[*]}; on Debian:" >&2
  echo "  apt-get install g++ cmake ninja-build gdal-bin gmt gmt-gshhg-low python3-ezdxf time" >&2
  exit 1
fi

# Configured every time: a newly merged part (ui/) joins the build.
if [[ -f $build/build.ninja ]]; then cmake "$build" > /dev/null
else cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null; fi
cmake --build "$build" --target tessaline-convert \
  $(grep -qs '^build ui/tessaline-desktop-bench:' "$build/build.ninja" && echo tessaline-desktop-bench)

# Only the inputs of the rows asked for are made.
prepare=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --1gb) prepare+=(--1gb) ;;
    --only) prepare+=(--only "${args[i + 1]:-}") ;;
  esac
done
$python "$root/bench/prepare.py" "$work" "${prepare[@]}"
$python "$root/bench/bench.py" "$build" "$work" --readme "$root/bench/README.md" "$@"

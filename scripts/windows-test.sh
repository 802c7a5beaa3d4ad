#!/usr/bin/env bash
# Cross-builds tessaline-convert and the tests for 64-bit Windows into
# build-windows/ (or $BUILD_DIR), runs the tests under Wine, then converts every
# bundled sample with the Windows program under Wine and with the Linux build
# (build/, or $LINUX_BUILD_DIR) and checks that the outputs are the same bytes.
# Installs MinGW-w64, GoogleTest's sources and Wine when missing. Needs no
# display: Wine runs console programs without one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-windows}
linux=${LINUX_BUILD_DIR:-$root/build}
TESSALINE_WINDOWS_DEPS=1 "$root/scripts/setup.sh"

# Wine's prefix lives in the build folder (the same one CTest's emulator uses).
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
mkdir -p "$build"
# Keep one Wine server up until the end (each start costs seconds), and start
# Wine's own services here: they inherit the first program's output and would
# keep CTest waiting for it. A server already running is used as it is.
wineserver -p < /dev/null > /dev/null 2>&1 || true
trap 'wineserver -k 2> /dev/null || true' EXIT
wineboot --init < /dev/null > /dev/null 2>&1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTESSALINE_BUILD_TESTS=ON "$@" > /dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The same samples through both programs, in the same run (the header's
# creation date is today's on both).
cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$linux" --target tessaline-convert
# Each program converts a copy of the samples in one folder, its outputs beside
# the inputs, so that the header names the same input.
out="$build/samples-compared"
rm -rf "$out"
mkdir -p "$out/in" "$out/linux" "$out/windows"
cp "$root"/samples/* "$out/in/"
cd "$out/in"
status=0
for f in *; do
  case "${f,,}" in
    *.dat|*.e00|*.txt|*.mif|*.dxf|*.shp) ;;
    *) continue ;;
  esac
  units=degrees
  [[ "$f" == *utm* || "$f" == *metres* ]] && units=metres
  bdy="${f%.*}.bdy"
  linux_exit=0 windows_exit=0
  rm -f "$bdy"
  "$linux/cli/tessaline-convert" -q -u "$units" "$f" > "$out/linux/$f.report" || linux_exit=$?
  [ ! -f "$bdy" ] || mv "$bdy" "$out/linux/"
  wine "$build/cli/tessaline-convert.exe" -q -u "$units" "$f" < /dev/null > "$out/windows/$f.report" ||
    windows_exit=$?
  [ ! -f "$bdy" ] || mv "$bdy" "$out/windows/"
  if [ ! -f "$out/linux/$bdy" ] || [ ! -f "$out/windows/$bdy" ]; then
    echo "MISSING  $f: exit $linux_exit on Linux, $windows_exit on Windows"
    status=1
    continue
  fi
  # The input's full path (line 3 of the header) is the one thing that may
  # differ: Z:\work\samples\x.dat under Wine for /work/samples/x.dat. The
  # report goes to a text-mode standard output on Windows: CR LF.
  sed '3s/Z:\\/\//; 3s/\\/\//g' "$out/windows/$bdy" > "$out/windows/$bdy.compared"
  sed 's/\r$//' "$out/windows/$f.report" > "$out/windows/$f.report.compared"
  if [ "$linux_exit" != "$windows_exit" ]; then
    echo "DIFFERENT $f: exit $linux_exit on Linux, $windows_exit on Windows"
    status=1
  elif ! cmp -s "$out/linux/$bdy" "$out/windows/$bdy.compared" ||
    ! cmp -s "$out/linux/$f.report" "$out/windows/$f.report.compared"; then
    echo "DIFFERENT $f:"
    diff "$out/linux/$bdy" "$out/windows/$bdy.compared" | head -5 || true
    diff "$out/linux/$f.report" "$out/windows/$f.report.compared" | head -5 || true
    status=1
  else
    echo "same     $f ($(wc -c < "$out/linux/$bdy") bytes)"
  fi
done
[ $status = 0 ] && echo "Every sample converts to the same bytes on Windows as on Linux."
exit $status

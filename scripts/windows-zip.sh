#!/usr/bin/env bash
# Makes tessaline-convert-VERSION-win64.zip (tessaline-convert.exe, README.txt,
# LICENSE.txt) from the Windows cross build in build-windows/ (or $BUILD_DIR),
# configuring it without the tests when it is not there yet. Prints the zip's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-windows}
TESSALINE_WINDOWS_DEPS=1 "$root/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTESSALINE_BUILD_TESTS=OFF "$@" > /dev/null
fi
# The tests' discovery runs them under Wine: give it a prefix of the build's own.
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --build "$build"
(cd "$build" && cpack -G ZIP > /dev/null)
zip=$(ls "$build"/tessaline-convert-*-win64.zip)
# The zip holds the three files, the program a Windows one that needs no DLL
# beside it.
listing=$(cmake -E tar tf "$zip")
for f in tessaline-convert.exe README.txt LICENSE.txt; do
  grep -q "/$f\$" <<< "$listing" || { echo "$zip lacks $f" >&2; exit 1; }
done
if x86_64-w64-mingw32-objdump -p "$build/cli/tessaline-convert.exe" | grep 'DLL Name' |
  grep -viE 'kernel32|advapi32|msvcrt|user32|shell32'; then
  echo "tessaline-convert.exe needs the DLLs above" >&2
  exit 1
fi
echo "$zip"

#!/usr/bin/env bash
# Builds the Debian package tessaline in build-package/ (or $BUILD_DIR) with
# cpack, installs it with apt-get, converts a sample with the installed
# /usr/bin/tessaline-convert, checks that the output is the build's own, and
# removes the package again. Needs root or sudo; installs dpkg-dev and file
# (for the package's computed dependencies) when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
TESSALINE_PACKAGE_DEPS=1 "$root/scripts/setup.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another apt-get may hold the lock for a while: wait for it.
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 -y -qq "$@"; }

if dpkg-query -W -f='${Status}' tessaline 2> /dev/null | grep -q "install ok installed"; then
  echo "A tessaline package is installed already; remove it first (apt-get remove tessaline)." >&2
  exit 1
fi

# A build folder of its own needs no tests; one already there (CI passes the
# test build's) is packaged as it is.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "$@" > /dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALINE_BUILD_TESTS=OFF "$@" > /dev/null
fi
cmake --build "$build"
rm -f "$build"/tessaline_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls "$build"/tessaline_*.deb)
echo "== $deb"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v '/$'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
apt_get install "$deb" > /dev/null
removed=0
remove() { [ $removed = 1 ] || { apt_get remove tessaline > /dev/null; removed=1; }; }
trap 'remove; rm -rf "$work"' EXIT

[ "$(command -v tessaline-convert)" = /usr/bin/tessaline-convert ]
/usr/bin/tessaline-convert --version
for f in /usr/bin/tessaline /usr/share/applications/tessaline.desktop \
  /usr/share/icons/hicolor/scalable/apps/tessaline.svg /usr/share/man/man1/tessaline-convert.1.gz \
  /usr/share/doc/tessaline/copyright; do
  [ -f "$f" ] || { echo "missing from the installed package: $f" >&2; exit 1; }
done
zcat /usr/share/man/man1/tessaline-convert.1.gz | grep -q '^\.SH OPTIONS'
# The dependencies were computed from the programs' libraries, and they are all found.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6.*libstdc++6\|libstdc++6.*libqt6widgets6'
if ldd /usr/bin/tessaline /usr/bin/tessaline-convert | grep 'not found'; then exit 1; fi

cp "$root/samples/cornwall.dat" "$work/"
(cd "$work" && /usr/bin/tessaline-convert -q cornwall.dat > /dev/null)
"$build/cli/tessaline-convert" -q -o "$work/built.bdy" "$work/cornwall.dat" > /dev/null
cmp "$work/cornwall.bdy" "$work/built.bdy"
echo "The installed tessaline-convert converts $(tail -n +6 "$work/cornwall.bdy" | wc -l) lines as the build does."

remove
if [ -e /usr/bin/tessaline-convert ] || dpkg-query -W -f='${Status}' tessaline 2> /dev/null | grep -q "install ok"; then
  echo "tessaline is still installed after apt-get remove" >&2
  exit 1
fi
echo "Installed, converted and removed $(basename "$deb")."

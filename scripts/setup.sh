#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev qt6-base-dev)
# The fuzz targets need clang with its sanitizer and libFuzzer runtimes.
[ "${TESSALINE_FUZZ_DEPS:-0}" = 1 ] && packages+=(clang libclang-rt-14-dev)
# The Windows cross build and its tests: MinGW-w64, GoogleTest's sources, Wine.
[ "${TESSALINE_WINDOWS_DEPS:-0}" = 1 ] && packages+=(mingw-w64 g++-mingw-w64-x86-64 googletest wine wine64)
# The Debian package: dpkg-shlibdeps and file, which CPack uses for its dependencies.
[ "${TESSALINE_PACKAGE_DEPS:-0}" = 1 ] && packages+=(dpkg-dev file)
# What the tests check against when it is there (they skip without it): a real
# X server and window manager, Chromium to render the SVG pictures, e00conv and
# GDAL as oracles.
[ "${TESSALINE_CHECK_DEPS:-0}" = 1 ] &&
  packages+=(xvfb openbox x11-utils imagemagick chromium fonts-dejavu-core e00compr gdal-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

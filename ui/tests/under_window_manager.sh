#!/usr/bin/env bash
# Runs the desktop program on a real X server under a window manager: Xvfb at
# 1280x800 with openbox, at the scale given (1 or 2). Checks that the program's
# main window gives the window manager its own title and nothing appended,
# then runs the UI tests written for a window manager and the screen-fit tests
# there. With a folder as third argument the tests save their screenshots into
# it. Exits 77 (skipped) without Xvfb, openbox or the X utilities.
# Usage: ui/tests/under_window_manager.sh BUILD_DIR SCALE [SHOTS_FOLDER]
set -euo pipefail
build=$(cd "$1" && pwd)
scale=$2
shots=${3:+$(cd "$3" && pwd)}
for tool in Xvfb openbox xprop; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
# A busy machine may take a while to start it.
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
  { cat "$work/openbox.log"; echo "openbox did not start"; exit 1; }

export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-x11.supp
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"

# Fault: every title read "... — TESSALINE", as an application display name
# was set. The main window's title reaches the window manager unchanged.
"$build/ui/tessaline" > "$work/tessaline.log" 2>&1 &
program=$!
pids+=($program)
title=
for _ in $(seq 300); do
  for id in $(xprop -root _NET_CLIENT_LIST 2> /dev/null | grep -o '0x[0-9a-f]*'); do
    title=$(xprop -id "$id" _NET_WM_NAME 2> /dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    [ -n "$title" ] && break 2
  done
  sleep 0.1
done
kill "$program"
if [ "$title" != "TESSALINE Version 6.2a" ]; then
  echo "main window title given to the window manager: \"$title\"; expected \"TESSALINE Version 6.2a\""
  xprop -root _NET_CLIENT_LIST || true
  cat "$work/tessaline.log"
  exit 1
fi
echo "main window title: $title"

TESSALINE_SHOTS=$shots "$build/ui/tessaline_ui_tests" \
  --gtest_filter='UnderWindowManager*:FitsTheScreen*:StatusTitle*'

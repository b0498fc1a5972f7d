#!/usr/bin/env bash
# Takes docs/screenshot.png (or another OUTPUT): the window under a private Xvfb display after Open
# and Recognize on a picture; a read symbol is outlined, and the focus is back on Recognize.
# Usage: tools/take_screenshot.sh [BUILD_DIR] [PICTURE] [OUTPUT]  (needs xvfb, xdotool,
# imagemagick). KELVARO_SCREENSHOT_WM=openbox (or another window manager) runs one on the display,
# so that the window is framed and given the focus as on a desktop.
set -euo pipefail

build=${1:-build}
picture=${2:-samples/boarding-pass.gif}
output=${3:-docs/screenshot.png}
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
wm=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
if [ -n "${KELVARO_SCREENSHOT_WM:-}" ]; then
  DISPLAY=$display "$KELVARO_SCREENSHOT_WM" >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi

DISPLAY=$display "$build/app/kelvaro" "$picture" >/dev/null 2>&1 &
app=$!
window=$(DISPLAY=$display xdotool search --sync --name '^Kelvaro 1\.0\.0$' | head -n 1)
sleep 1
# Return presses Recognize; the run goes on off the GUI thread, the outline follows its end.
sleep 2  # the picture loads off the GUI thread as well
DISPLAY=$display xdotool windowfocus --sync "$window" key Return
sleep 3
mkdir -p "$(dirname "$output")"
DISPLAY=$display import -window "$window" -strip -colors 64 -define png:compression-level=9 "PNG8:$output"
echo "wrote $output"

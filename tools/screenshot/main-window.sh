#!/usr/bin/env bash
# Takes docs/screenshots/main-window.png: Tidemark on the bundled demo mailbox, on a virtual
# screen of its own, previewing the HTML newsletter with its inline picture.
#
#   tools/screenshot/main-window.sh [bin folder]
#
# The bin folder holds Tidemark, Wellhead.exe, Mailwright.Dll and postoffice (default: build/run/bin,
# built first as scripts/run builds it). Needs Xvfb, xdotool and ImageMagick (import, convert).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "main-window: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done

bin=${1:-}
if [ -z "$bin" ]; then
  cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/run
  bin=build/run/bin
fi
bin=$(cd "$bin" && pwd)
out=$root/docs/screenshots/main-window.png

# Everything the run writes (demo post office, settings, runtime folder) stays in one folder.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/postoffice" demo "$work/demo" >/dev/null
mkdir -m 700 "$work/runtime"

# The first free display number from 90 up.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1100x760x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
       KELVARA_GW_CONFIG="$work/demo/client.conf" ASAN_OPTIONS=detect_leaks=0
# The preview's web engine refuses to run as root with its sandbox (a container, say).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done

# Waits until a window with exactly this name exists and prints its id.
wait_window() {
  for _ in $(seq 150); do
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  echo "main-window: no window \"$1\" appeared" >&2
  return 1
}

"$bin/Tidemark" >"$work/tidemark.log" 2>&1 &
pids+=($!)
main=$(wait_window "Kelvara Tidemark")
# No window manager: the main window fills the screen from its top-left corner.
xdotool windowmove "$main" 0 0 windowsize "$main" 1100 760

# Wellhead's login dialog: the default login, as the user confirms it.
login=$(wait_window "Add Novell GroupWise")
xdotool key --window "$login" Return
sleep 3

# The folder is found by typing its name into the tree after a click on the tree's first row;
# the newsletter is the third row of the list (rows are 18 pixels apart).
xdotool mousemove 100 120 click 1
sleep 0.5
xdotool type --delay 80 "Mailbox"
sleep 3
xdotool mousemove 667 176 click 1
# The first preview also starts the web engine.
sleep 6

mkdir -p "$(dirname "$out")"
# The first web page makes Qt create the main window anew for OpenGL, under another id.
main=$(wait_window "Kelvara Tidemark")
import -window "$main" "$work/full.png"
# Small enough for a README: a limited palette keeps the interface's flat colours sharp.
convert "$work/full.png" -resize 80% -colors 128 -strip "PNG8:$out"
echo "main-window: wrote $out ($(stat -c %s "$out") bytes)"

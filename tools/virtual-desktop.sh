#!/usr/bin/env bash
# virtual-desktop.sh PROGRAM SCREENSHOT: runs PROGRAM for a few seconds on a virtual
# 1920x1080 display with a window manager and a compositor over a coloured desktop, and
# saves a screenshot of the whole screen. Settings go to a private, temporary home.
set -euo pipefail
program=$(realpath "$1")
shot=$2
mkdir -p "$(dirname "$shot")"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
fail() {
  echo "virtual-desktop.sh: $1" >&2
  [ -s "${2:-}" ] && sed 's/^/  /' "$2" >&2
  exit 1
}

# Xvfb picks a free display itself and writes its number once it accepts connections, so
# nothing here ever talks to another X server, whatever sockets or lock files exist.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 200); do
  grep -q . "$work/display" 2>/dev/null && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n 1 "$work/display" 2>/dev/null || true)
kill -0 "$xvfb" 2>/dev/null && [ -n "$number" ] || fail "the virtual X server (Xvfb) did not start:" "$work/xvfb.log"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

xsetroot -solid '#4a7fb0'
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# A window mapped while openbox is still starting can stay unmapped for good: wait until it
# has loaded its theme and taken over the screen (it sets _OB_THEME then) before going on.
for _ in $(seq 100); do xprop -root _OB_THEME 2>/dev/null | grep -q = && break; sleep 0.05; done
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)

mkdir -p "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/program.log" 2>&1 &
figure=$!
pids+=("$figure")
for _ in $(seq 100); do xdotool search --classname figurine >/dev/null 2>&1 && break; sleep 0.05; done
xdotool search --classname figurine >/dev/null 2>&1 || fail "$(basename "$program") opened no window on the virtual display:" "$work/program.log"
sleep 3  # let the animation run a few loops
kill -0 "$xvfb" 2>/dev/null || fail "the virtual X server stopped:" "$work/xvfb.log"
import -window root "$shot"
kill -TERM "$figure"
wait "$figure" || true
echo "The figure ran on a virtual display; screenshot saved to $shot"

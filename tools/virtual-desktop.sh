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

number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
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
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" "$program" &
figure=$!
pids+=("$figure")
for _ in $(seq 100); do xdotool search --classname figurine >/dev/null 2>&1 && break; sleep 0.05; done
sleep 3  # let the animation run a few loops
import -window root "$shot"
kill -TERM "$figure"
wait "$figure" || true
echo "The figure ran on a virtual display; screenshot saved to $shot"

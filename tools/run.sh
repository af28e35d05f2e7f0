#!/usr/bin/env bash
# Installs what is needed, builds the program and starts the figure on this desktop.
# Without a display it starts a virtual one (Xvfb, openbox, xcompmgr), runs the figure
# for a few seconds and saves a screenshot to out/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
. tools/build-dir.sh

display_present() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

extra=""
display_present || extra="$VIRTUAL_DISPLAY_PACKAGES"
# shellcheck disable=SC2086
install_packages $BUILD_PACKAGES $RUN_PACKAGES $extra

build=$(build_dir build)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFIGURINE_WITH_TESTS=OFF -DFIGURINE_WITH_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target figurine user_guide

if display_present; then
  echo "Starting the figure. Right-click it for its menu; \"Exit\" ends it."
  exec "$build/figurine"
fi

out=$(build_dir out)
exec tools/virtual-desktop.sh "$build/figurine" "$out/screenshot.png"

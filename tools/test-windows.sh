#!/usr/bin/env bash
# Cross-builds figurine.exe and the core's unit tests for Windows with MinGW-w64 and runs them under
# Wine: the unit tests as Windows programs, the end-to-end tests on virtual X displays.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
. tools/build-dir.sh
# shellcheck disable=SC2086
install_packages $WINDOWS_PACKAGES $VIRTUAL_DISPLAY_PACKAGES $TEST_PACKAGES

build=$(build_dir build-win-test)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"

# A prefix of the build's own, booted before anything runs in it (the boot's helpers would hold
# ctest's output pipes open), with no prompts for Mono or Gecko. The boot is on disk once its
# server has ended (wineserver -w), before the end-to-end tests make their copies of the prefix.
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY  # every end-to-end test brings its own display and prefix
# Wine keeps its servers' sockets in a wine-XXXXXX folder under TMPDIR, left behind when they end:
# a folder of the build's own, removed at the end, so that no run leaves one in /tmp.
export TMPDIR="$PWD/$build/tmp"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$TMPDIR"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

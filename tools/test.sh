#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: unit tests, the
# settings robustness tests and the end-to-end tests on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
. tools/build-dir.sh
# shellcheck disable=SC2086
install_packages $BUILD_PACKAGES $TEST_BUILD_PACKAGES $RUN_PACKAGES $VIRTUAL_DISPLAY_PACKAGES $TEST_PACKAGES \
  $DESKTOP_PACKAGES $PACKAGING_PACKAGES

build=$(build_dir build-test)
FIGURINE_OUT="$PWD/$(build_dir out)"
export FIGURINE_OUT
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
bash tools/test-windows.sh

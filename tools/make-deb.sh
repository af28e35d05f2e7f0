#!/usr/bin/env bash
# Builds the Debian package figurine_<version>_amd64.deb in build-package/ with all of
# Debian's hardening flags (dpkg-buildflags), without tests or benchmarks, and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
. tools/build-dir.sh
# shellcheck disable=SC2086
install_packages $BUILD_PACKAGES $PACKAGING_PACKAGES

build=$(build_dir build-package)
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFIGURINE_WITH_TESTS=OFF -DFIGURINE_WITH_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/figurine_*_amd64.deb

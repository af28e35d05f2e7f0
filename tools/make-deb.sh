#!/usr/bin/env bash
# Builds the Debian package figurine_<version>_amd64.deb in build-package/ with the Debian's
# hardening flags (dpkg-buildflags), without tests or benchmarks, and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
. tools/build-dir.sh
# shellcheck disable=SC2086
install_packages $BUILD_PACKAGES $PACKAGING_PACKAGES

build=$(build_dir build-package)
flags() { dpkg-buildflags --get "$1"; }
CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFIGURINE_WITH_TESTS=OFF -DFIGURINE_WITH_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/figurine_*_amd64.deb

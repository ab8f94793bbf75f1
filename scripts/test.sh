#!/usr/bin/env bash
# Installs what is needed, builds both platforms and runs every test: the
# Linux build, its suite and the example program built against the installed
# library; then the Windows build (MinGW-w64), its suite and the example under
# Wine; then the packages of scripts/package.sh, checked unpacked. Each stage
# prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

linux_suite() { (cd build && ctest --output-on-failure -j"$(nproc)"); }
packages() { scripts/package.sh && tests/packaging/check_packages.py; }

stage "set-up" scripts/setup.sh
stage "Linux build" scripts/build.sh
stage "Linux suite" linux_suite
stage "Linux consumer" scripts/test-consumer.sh
stage "Windows build" scripts/build-win.sh
stage "Windows suite (Wine)" scripts/test-win.sh
stage "Windows consumer (Wine)" scripts/test-consumer.sh --windows
stage "Packages" packages

#!/usr/bin/env bash
# Installs what is needed, builds both platforms and runs every test: the
# Linux build and its suite, then the Windows build (MinGW-w64) and its suite
# under Wine. Each stage prints how long it took.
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

stage "set-up" scripts/setup.sh
stage "Linux build" scripts/build.sh
stage "Linux suite" linux_suite
stage "Windows build" scripts/build-win.sh
stage "Windows suite (Wine)" scripts/test-win.sh

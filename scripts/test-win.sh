#!/usr/bin/env bash
# Runs the Windows build's tests (build-win/, made by scripts/build-win.sh)
# under Wine. The Wine prefix lives in the build folder, with a HOME of its
# own and Wine's menu builder switched off, so that nothing reaches the
# user's desktop, menus or home. One wineserver is kept running for the whole
# run: each test program then starts in a tenth of a second instead of over a
# second. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

start_wine

cd build-win
ctest --output-on-failure -j"$(nproc)" "$@"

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

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "test-win: making the Wine prefix in $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # Windows without a display: the tests make hidden windows of their own,
  # which Wine's null driver serves without an X server.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w
fi
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine starts its background services with the first program; let that
# happen now rather than inside the first test, whose output pipe they would
# hold open.
wine cmd /c exit >/dev/null 2>&1

cd build-win
ctest --output-on-failure -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Builds the Windows programs and starts UpdateTAVO.exe under Wine on a
# package (scripts/run.sh --windows calls it after preparing the demo one).
#
#   scripts/run-wine.sh PACKAGE.db3 [installer parameters ...]
#
# The program runs in a Wine prefix of its own, build-win/wine/run-prefix,
# with its own HOME and Wine's menu builder off, so that its shortcuts and
# folders stay inside the prefix (the desktop folder is
# drive_c/users/$USER/Desktop there). With a display its window opens there;
# without one it draws on an Xvfb of its own and installs unattended into
# C:\QX-demo, printing its summary.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "run-wine: no package given or found: ${1:-}" >&2
  exit 1
fi
PACKAGE=$1
shift
scripts/build-win.sh --target UpdateTAVO

export WINEPREFIX="$PWD/build-win/wine/run-prefix"
export HOME="$PWD/build-win/wine/run-home"
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEDEBUG=-all
mkdir -p "$HOME"

XVFB_PID=""
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

UNATTENDED=0
if [ -z "${DISPLAY:-}" ]; then
  UNATTENDED=1
  for n in $(seq 80 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      break
    fi
  done
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run-wine: making the Wine prefix in $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # Wine links Desktop, Documents and the like to the HOME it was made with:
  # real folders keep what the installer makes inside the prefix.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
fi
for font in tahoma.ttf tahomabd.ttf; do
  if [ -f "/usr/share/wine/fonts/$font" ]; then
    cp -n "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
done
# Wine's services start with the first program: on /dev/null, not on the
# output of the installer.
wine cmd /c exit >/dev/null 2>&1

# The program and its package in a folder of their own, as on a stick.
STICK="$PWD/build-win/wine/stick"
mkdir -p "$STICK"
cp -f build-win/bin/UpdateTAVO.exe "$STICK/UpdateTAVO.exe"
cp -f "$PACKAGE" "$STICK/UpdateTAVO.db3"

if [ "$UNATTENDED" = 1 ]; then
  echo "run-wine: no display; installing unattended into C:\\QX-demo of $WINEPREFIX"
  status=0
  wine "$STICK/UpdateTAVO.exe" /SILENT /SUPPRESSMSGBOXES '/DIR=C:\QX-demo' "$@" || status=$?
  echo "run-wine: UpdateTAVO.exe ended with status $status; the files are in $WINEPREFIX/drive_c/QX-demo"
  exit "$status"
fi
# The first process relocates into the per-user folder and ends; the copy
# shows the window. Wait for every program of the prefix to end.
wine "$STICK/UpdateTAVO.exe" "$@"
wineserver -w
trap - EXIT
cleanup

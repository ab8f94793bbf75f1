#!/usr/bin/env bash
# The main job: installs what is needed, builds, and starts the installer.
#
#   scripts/run.sh [--windows] [PACKAGE.db3] [installer parameters ...]
#
# With a package, that package is placed beside the program. Without one, a
# demo package is prepared from a generated demo build tree (once). With a
# display the installer's window opens; without one the installation runs
# unattended into a temporary folder and prints its summary.
#
# --windows runs the Windows build, UpdateTAVO.exe, under Wine instead, on
# the same package, in a Wine prefix of its own (build-win/wine/run-prefix,
# with Wine's Tahoma). Without a display, its unattended installation goes
# to C:\QX-demo inside that prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
WINDOWS=0
if [ "${1:-}" = "--windows" ]; then
  WINDOWS=1
  shift
fi
scripts/setup.sh
scripts/build.sh

PROGRAM=build/bin/UpdateTAVO
PACKAGE=build/bin/UpdateTAVO.db3
if [ $# -gt 0 ] && [[ "$1" == *.db3 ]]; then
  if [ ! -f "$1" ]; then
    echo "run: package $1 not found" >&2
    exit 1
  fi
  cp -f "$1" "$PACKAGE"
  shift
elif [ ! -f "$PACKAGE" ]; then
  echo "run: preparing the demo package from a demo build tree"
  scripts/make-demo-suite.py build/demo/tree >/dev/null
  build/bin/qxsql --password "${TAVO_PACKAGE_PASSWORD:-738196}" "$PACKAGE" \
    "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)"
  TAVO_BUILD_ROOT="$PWD/build/demo/tree" QT_QPA_PLATFORM=offscreen \
    "$PROGRAM" /PREPARE /SUPPRESSMSGBOXES
fi

if [ "$WINDOWS" = 1 ]; then
  exec scripts/run-wine.sh "$PACKAGE" "$@"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PROGRAM" "$@"
fi
# Qt's notes about the missing desktop session are noise here.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false}"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$(mktemp -d /tmp/runtime-XXXXXX)
fi
TARGET=$(mktemp -d /tmp/tavo-demo-XXXXXX)
echo "run: no display; installing unattended into $TARGET"
QT_QPA_PLATFORM=offscreen "$PROGRAM" /SILENT /SUPPRESSMSGBOXES "/DIR=$TARGET" "$@"

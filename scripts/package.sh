#!/usr/bin/env bash
# Makes the packages of the library and the programs into dist/:
#
#   qxsql_VERSION_ARCH.deb               the shell (Debian package)
#   qxsqlite3-dev_VERSION_ARCH.deb       the library: headers, static libraries,
#                                        CMake package, pkg-config file
#   UpdateTAVO-VERSION-linux-MACHINE.tar.gz
#                                        the Linux installer, its demo package beside it
#   UpdateTAVO-VERSION-win64.zip         the Windows installer (the static
#                                        UpdateTAVO.exe), the same demo package beside it
#   qxsql-VERSION-win64.zip              the Windows shell (the static qxsql.exe)
#
# It first builds the targets it needs, for Linux (build/) and for Windows
# (build-win/). The demo package is prepared once, by the Linux build, from a
# generated demo build tree: the package's format is the same on both
# systems. The programs in the archives are stripped of their debugging
# information. dist/ is made anew on each run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

scripts/setup.sh
scripts/build.sh --target qxsql UpdateTAVO
scripts/build-win.sh --target qxsql UpdateTAVO

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ -n "$VERSION" ] || { echo "package: no project version in build/CMakeCache.txt" >&2; exit 1; }
PASSWORD=${TAVO_PACKAGE_PASSWORD:-738196}
STAGE=build/package-stage
rm -rf "$STAGE" dist
mkdir -p "$STAGE"/{home,tmp,prepare} dist
mkdir -m 700 "$STAGE/runtime"

# The demo package: an empty FILES table, filled by /PREPARE from the demo
# build tree, with a home and temporary folders of its own.
echo "package: preparing the demo package"
scripts/make-demo-suite.py "$STAGE/tree" >/dev/null
cp build/bin/UpdateTAVO "$STAGE/prepare/"
PACKAGE=$STAGE/prepare/UpdateTAVO.db3
build/bin/qxsql --password "$PASSWORD" "$PACKAGE" \
  "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)"
if ! env -u DISPLAY -u WAYLAND_DISPLAY HOME="$ROOT/$STAGE/home" TMPDIR="$ROOT/$STAGE/tmp" \
  XDG_RUNTIME_DIR="$ROOT/$STAGE/runtime" QT_QPA_PLATFORM=offscreen TAVO_BUILD_ROOT="$ROOT/$STAGE/tree" \
  "$STAGE/prepare/UpdateTAVO" /PREPARE /SUPPRESSMSGBOXES >"$STAGE/prepare.log" 2>&1; then
  cat "$STAGE/prepare.log" >&2
  echo "package: the demo package could not be prepared" >&2
  exit 1
fi

# An archive's folder: the program, stripped, and what travels beside it.
folder() {
  local name=$1 strip=$2 program=$3
  shift 3
  mkdir "$STAGE/$name"
  "$strip" -o "$STAGE/$name/$(basename "$program")" "$program"
  if [ $# -gt 0 ]; then cp "$@" "$STAGE/$name/"; fi
}
tarball() { tar -C "$STAGE" --owner=0 --group=0 -czf "dist/$1.tar.gz" "$1"; }
zipped() { (cd "$STAGE" && zip -qr "$ROOT/dist/$1.zip" "$1"); }

NAME=UpdateTAVO-$VERSION-linux-$(uname -m)
folder "$NAME" strip build/bin/UpdateTAVO "$PACKAGE"
tarball "$NAME"
NAME=UpdateTAVO-$VERSION-win64
folder "$NAME" x86_64-w64-mingw32-strip build-win/bin/UpdateTAVO.exe "$PACKAGE"
zipped "$NAME"
NAME=qxsql-$VERSION-win64
folder "$NAME" x86_64-w64-mingw32-strip build-win/bin/qxsql.exe
zipped "$NAME"

# The Debian packages, one per install component (cmake/Packaging.cmake).
echo "package: making the Debian packages"
(cd build && cpack -G DEB -B "$ROOT/$STAGE/deb" >/dev/null)
mv "$STAGE"/deb/*.deb dist/
ls -l dist

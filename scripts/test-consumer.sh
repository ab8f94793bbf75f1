#!/usr/bin/env bash
# Uses the library as another project does, from an installed tree:
# - the installed tree holds the library and nothing more (no installer, no
#   Qt, no tests), and its package files name no absolute path;
# - every installed header of the library compiles together against it;
# - the example examples/consumer builds with CMake (find_package and
#   qx::sqlite3 only) in a fresh build folder, and runs;
# - the same example builds with the flags of `pkg-config --cflags --libs
#   qxsqlite3` alone, and runs.
#
#   scripts/test-consumer.sh [--windows] [PREFIX]
#
# Without PREFIX, the build (build/, or build-win/ with --windows) is first
# installed into a new temporary prefix. With --windows everything is
# cross-built with the MinGW-w64 toolchain and the example runs under Wine.
# Any failure ends the script with status 1 and a line saying what failed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WINDOWS=0
if [ "${1:-}" = "--windows" ]; then
  WINDOWS=1
  shift
fi
WORK=$(mktemp -d /tmp/qx-consumer-XXXXXX)
cleanup() { rm -rf "$WORK"; }
trap cleanup EXIT

fail() {
  echo "test-consumer: FAILED: $*" >&2
  exit 1
}

# What the example prints, in the C locale (and Wine's default one).
EXPECTED=$'items: 3\ntotal: 1236.88'

if [ $WINDOWS = 1 ]; then
  BUILD=build-win
  CXX=x86_64-w64-mingw32-g++-posix
  EXE=.exe
  CXXFLAGS_EXTRA=(-static)
  CMAKE_ARGS=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-posix.cmake")
else
  BUILD=build
  CXX=${CXX:-c++}
  EXE=
  CXXFLAGS_EXTRA=()
  CMAKE_ARGS=()
fi

if [ $# -gt 0 ]; then
  PREFIX=$(cd "$1" && pwd)
else
  PREFIX=$WORK/prefix
  cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || fail "cmake --install $BUILD"
  # Only the library, its package files and the shell: nothing of the
  # installer, Qt, the tests or GoogleTest.
  allowed="include/qxsqlite3/.+\.h|lib/lib(qxsqlite3|qxplatform|sqlcipher)\.a|lib/pkgconfig/qxsqlite3\.pc"
  allowed+="|lib/cmake/qxsqlite3/qxsqlite3[A-Za-z-]*\.cmake|bin/qxsql$EXE"
  unexpected=$(cd "$PREFIX" && find . -type f | sed 's|^\./||' | grep -Ev "^($allowed)$" || true)
  [ -z "$unexpected" ] || fail "the installation holds files beyond the library's:"$'\n'"$unexpected"
fi
for file in include/qxsqlite3/qx_SQLite3.h include/qxsqlite3/sqlite3.h include/qxsqlite3/db/DataSet.h \
            lib/libqxsqlite3.a lib/cmake/qxsqlite3/qxsqlite3Config.cmake lib/pkgconfig/qxsqlite3.pc; do
  [ -f "$PREFIX/$file" ] || fail "$PREFIX has no $file"
done
# Relocatable: the package files find the prefix from where they lie.
if grep -rl "$PREFIX" "$PREFIX/lib/cmake" "$PREFIX/lib/pkgconfig"; then
  fail "the package files above name the prefix $PREFIX"
fi

# pkg-config of the installed tree alone (PKG_CONFIG_LIBDIR hides the
# machine's own .pc files; the library's needs none of them).
pc() { PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH= pkg-config "$@"; }
version=$(pc --modversion qxsqlite3) || fail "pkg-config does not find qxsqlite3 in $PREFIX/lib/pkgconfig"
# shellcheck disable=SC2207
PC_CFLAGS=($(pc --cflags qxsqlite3))
# shellcheck disable=SC2207
PC_LIBS=($(pc --libs qxsqlite3))
for definition in -DSQLITE_HAS_CODEC -DSQLITE_ENABLE_COLUMN_METADATA; do
  [[ " ${PC_CFLAGS[*]} " == *" $definition "* ]] || fail "pkg-config --cflags gives no $definition: ${PC_CFLAGS[*]}"
done

# Every installed header of the library, in one translation unit: a header
# that includes one not installed fails here.
{
  for header in "$PREFIX"/include/qxsqlite3/*.h; do echo "#include \"$(basename "$header")\""; done
  echo "int main() { return 0; }"
} >"$WORK/all_headers.cpp"
"$CXX" -std=c++20 -fsyntax-only "${PC_CFLAGS[@]}" "$WORK/all_headers.cpp" \
  || fail "the installed headers do not compile together"

if [ $WINDOWS = 1 ]; then
  source scripts/wine-env.sh
  start_wine
  trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
  run() { LC_ALL=C.UTF-8 wine "$@"; }
else
  run() { LC_ALL=C.UTF-8 "$@"; }
fi

check_run() {
  local what=$1 program=$2 out
  out=$(run "$program") || fail "$what: $program ended with status $?"
  out=${out//$'\r'/}
  [ "$out" = "$EXPECTED" ] || fail "$what: the example printed"$'\n'"$out"$'\n'"instead of"$'\n'"$EXPECTED"
  echo "test-consumer: $what: ok"
}

# The CMake package, in a fresh build folder. -Dqxsqlite3_DIR names the
# package folder itself: a cross build searches packages only below its
# target's root.
cmake -S examples/consumer -B "$WORK/build" "${CMAKE_ARGS[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$PREFIX" -Dqxsqlite3_DIR="$PREFIX/lib/cmake/qxsqlite3" >"$WORK/configure.log" 2>&1 \
  || { cat "$WORK/configure.log" >&2; fail "the example does not configure against $PREFIX"; }
cmake --build "$WORK/build" >"$WORK/build.log" 2>&1 \
  || { cat "$WORK/build.log" >&2; fail "the example does not build against $PREFIX"; }
check_run "CMake package qxsqlite3 $version" "$WORK/build/consumer$EXE"

# pkg-config alone.
"$CXX" -std=c++20 "${CXXFLAGS_EXTRA[@]}" examples/consumer/consumer.cpp "${PC_CFLAGS[@]}" "${PC_LIBS[@]}" \
  -o "$WORK/consumer-pc$EXE" || fail "the example does not build with the flags of pkg-config"
check_run "pkg-config qxsqlite3 $version" "$WORK/consumer-pc$EXE"

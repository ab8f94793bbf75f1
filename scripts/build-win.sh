#!/usr/bin/env bash
# Cross-builds the Windows programs into build-win/ (binaries in
# build-win/bin/) with MinGW-w64. scripts/setup.sh installs the toolchain.
# Extra arguments go to the build (for example --target UpdateTAVO).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B build-win -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-posix.cmake" >/dev/null
cmake --build build-win -j"$(nproc)" "$@"

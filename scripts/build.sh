#!/usr/bin/env bash
# Configures and builds the project into build/ (binaries in build/bin/).
# Extra arguments go to the build (for example --target qxsql).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B build -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build build -j"$(nproc)" "$@"

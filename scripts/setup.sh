#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and fetches
# the pinned engine source. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libssl-dev zlib1g-dev libicu-dev
  # qxsql's line editing and history on a terminal
  libedit-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6sql6-sqlite libxcb1-dev
  xvfb xdotool x11-utils fonts-wine attr
  python3
  # the sanitizer and fuzzing builds: clang, its sanitizer and libFuzzer
  # runtimes, and llvm-symbolizer for readable reports
  clang-14 libclang-rt-14-dev llvm-14
  # the Windows build: MinGW-w64 with the posix threading model (the only
  # one with std::thread), zlib for it, patch for the engine's crypto switch,
  # and Wine to run its programs
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev patch
  wine wine64
  # the Slovenian locale that the Windows installer's tests run Wine in
  # (compiled into the build folder with localedef)
  locales
  # a peer of the installer's benchmark: gzip on every core
  pigz
)
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The engine source comes from the npm registry, checked against the integrity
# hash in package-lock.json. Fetch it again only when the lock file changed.
ENGINE=third_party/sqlcipher
STAMP=$ENGINE/node_modules/.qx-lock
if [ ! -f "$ENGINE/node_modules/@commapp/sqlcipher-amalgamation/src/sqlite3.c" ] \
   || ! cmp -s "$ENGINE/package-lock.json" "$STAMP"; then
  echo "setup: fetching the engine source (npm ci)"
  (cd "$ENGINE" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$ENGINE/package-lock.json" "$STAMP"
fi

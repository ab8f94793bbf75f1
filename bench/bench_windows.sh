#!/usr/bin/env bash
# The Windows build's benchmarks under Wine: the statement and query
# wrappers against the raw engine API of the same build (bench_stmt.exe,
# bench_query.exe print their own ratios), and the time of one key
# derivation on Windows (CNG) against Linux (OpenSSL), as a figure.
# Needs both builds: scripts/build.sh and scripts/build-win.sh.
#
#   bench/bench_windows.sh [ROWS]        (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-1000000}
source scripts/wine-env.sh
start_wine

echo "== bench_stmt.exe (Wine)"
wine build-win/bin/bench_stmt.exe "$ROWS"
echo "== bench_query.exe (Wine)"
wine build-win/bin/bench_query.exe "$ROWS"

echo "== key derivation"
linux=$(build/bin/bench_key | tee /dev/stderr | sed -n 's/.*: \([0-9.]*\) s.*/\1/p')
windows=$(wine build-win/bin/bench_key.exe | tr -d '\r' | tee /dev/stderr | sed -n 's/.*: \([0-9.]*\) s.*/\1/p')
python3 -c "print('key derivation Windows (CNG, Wine) / Linux (OpenSSL): %.2f' % ($windows / $linux))"

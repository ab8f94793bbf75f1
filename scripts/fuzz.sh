#!/usr/bin/env bash
# Builds the libFuzzer targets with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang 14) into build-fuzz/ and runs them.
#
#   scripts/fuzz.sh NAME [RUNS] [LIBFUZZER_OPTION...]   one target
#   scripts/fuzz.sh all [RUNS]                          every target in turn
#   scripts/fuzz.sh list                                the target names
#
# RUNS defaults to 100000. A crash, leak, undefined behaviour, hang (over
# 10 s for one input) or failed property stops the target with a non-zero
# status, and libFuzzer saves the input under build-fuzz/findings/NAME/.
# Keep such an input, once mended, in fuzz/NAME/regressions/: the test
# FuzzReplay.NAME replays it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=()
for dir in fuzz/*/; do
  name=$(basename "$dir")
  [ -f "$dir/fuzz_$name.cpp" ] && TARGETS+=("$name")
done

usage() {
  echo "usage: scripts/fuzz.sh NAME|all [RUNS] [LIBFUZZER_OPTION...]; NAME is one of: ${TARGETS[*]}" >&2
  exit 2
}

[ $# -ge 1 ] || usage
NAME=$1
RUNS=${2:-100000}
if [ "$NAME" = list ]; then
  printf '%s\n' "${TARGETS[@]}"
  exit 0
fi
if [ "$NAME" != all ] && [ ! -f "fuzz/$NAME/fuzz_$NAME.cpp" ]; then usage; fi
[[ "$RUNS" =~ ^[0-9]+$ ]] || usage

scripts/setup.sh
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQX_BUILD_FUZZ=ON -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF >/dev/null

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ -x /usr/bin/llvm-symbolizer-14 ]; then export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14; fi
export LC_ALL=C.UTF-8

# Runs one target: the working corpus in build-fuzz/corpus/NAME grows with
# every input that finds new code; the project's seeds and the inputs of
# past findings are read as well.
run_target() {
  local name=$1
  shift
  cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$name"
  local work=build-fuzz/corpus/$name findings=build-fuzz/findings/$name
  mkdir -p "$work" "$findings"
  local dirs=("$work" "fuzz/$name/corpus")
  [ -d "fuzz/$name/regressions" ] && dirs+=("fuzz/$name/regressions")
  echo "fuzz: $name, $RUNS runs"
  build-fuzz/bin/"fuzz_$name" -runs="$RUNS" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$@" "${dirs[@]}"
}

if [ "$NAME" = all ]; then
  for name in "${TARGETS[@]}"; do run_target "$name"; done
else
  run_target "$NAME" "${@:3}"
fi

#!/usr/bin/env bash
# Runs the whole test suite: builds, runs every test under CTest (windows on the offscreen
# platform), then runs each fuzz target for a short, bounded time when clang is present.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
"$ROOT/scripts/install-deps.sh"
BUILD_DIR=${BUILD_DIR:-build} "$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" --timeout 600)

# Object lifetimes across Qt's event loop, which the sanitizers cannot see into: a transport freed
# inside its own receive handler.
if command -v valgrind >/dev/null; then
  (cd "${BUILD_DIR:-build}" && valgrind -q --error-exitcode=1 --suppressions="$ROOT/tests/terminal/core/valgrind.supp" \
      ./tests/test_core --gtest_filter='IPClient.ClientFreedInsideItsReceiveHandler' >/dev/null)
  echo "valgrind: transport freed inside its receive handler: clean"
fi

if command -v clang++-14 >/dev/null && [ "${VLM_SKIP_FUZZ:-0}" != "1" ]; then
  FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
  cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DVLM_FUZZ=ON -DVLM_SANITIZE=ON -DVLM_BENCH=OFF >/dev/null
  cmake --build "$FUZZ_DIR" --target fuzz_all
  for f in "$FUZZ_DIR"/tests/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    corpus=$(mktemp -d)
    echo "fuzzing $(basename "$f") for ${FUZZ_SECONDS:-20} s"
    "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
fi
echo "all tests passed"

#!/usr/bin/env bash
# Runs the whole test suite: builds, runs every test under CTest (windows on the offscreen
# platform), then, when clang is present, builds everything again with the sanitizers, runs the
# suite there too, and runs each fuzz target for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
"$ROOT/scripts/install-deps.sh"
# Every tracked C++ file stands as .clang-format has it.
git -C "$ROOT" ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror
echo "format: every C++ file as .clang-format has it"
BUILD_DIR=${BUILD_DIR:-build} "$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
# What skipped and why, shown again at the end: only the optional web engine may skip; a test whose
# peer the project builds fails instead when CI=true.
skipped=$(grep -h -A1 -E ': Skipped$' "${BUILD_DIR:-build}/Testing/Temporary/LastTest.log" 2>/dev/null \
          | grep -vE ': Skipped$|^--$' | sort | uniq -c || true)

# The shipped language files hold exactly the texts the program looks up in every window.
/usr/bin/python3 "$ROOT/tools/lang/makelng.py" --check --build "${BUILD_DIR:-build}"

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
  # Everything, the test programs as well as the fuzz targets, under the address and
  # undefined-behaviour sanitizers.
  cmake --build "$FUZZ_DIR"
  # The whole suite again under the sanitizers: any report stops its test, and so fails it. Leaks
  # are left to the fuzz targets (the window tests would report Qt's and fontconfig's allocations
  # kept for the life of the process). Each test runs once: the tests wait on conditions, not on
  # times, so the slower instrumented build needs no second chance. The walls are a build check
  # (the same here) and the web engine is not instrumented.
  (cd "$FUZZ_DIR" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
     QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 900 \
     -E '^(Walls|WebPageSmoke)\.')
  echo "sanitizers: the whole suite passed under ASan and UBSan"
  FUZZ_ABS=$(cd "$FUZZ_DIR" && pwd)
  # Each target starts from its committed seeds (copied: the run adds inputs of its own). Any
  # sanitizer report or failed check stops the target with an error, and so this script.
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  for f in "$FUZZ_DIR"/tests/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus=$(mktemp -d)
    [ -d "$ROOT/tests/fuzz/corpus/$name" ] && cp "$ROOT/tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    echo "fuzzing $name for ${FUZZ_SECONDS:-20} s"
    # A failing input is kept in the fuzz build folder, never in the source tree.
    if ! "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$FUZZ_ABS/$name-" "$corpus" \
        > "$corpus.log" 2>&1; then
      tail -n 60 "$corpus.log"
      echo "fuzz target $name failed" >&2
      exit 1
    fi
    grep -E "^stat::number_of_executed_units|cov: " "$corpus.log" | tail -n 2
    rm -rf "$corpus" "$corpus.log"
  done
fi
if [ -n "$skipped" ]; then
  echo "skipped tests (count, reason):"
  echo "$skipped"
fi
echo "all tests passed"

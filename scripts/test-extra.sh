#!/usr/bin/env bash
# Beside the normal build: the sanitizer builds (AddressSanitizer and
# UndefinedBehaviorSanitizer) of the non-GUI libraries with their tests and
# of the GUI tests; then the fuzz targets (clang, libFuzzer with both
# sanitizers), each replaying its committed corpus and running a fixed number
# of inputs from a fixed seed. scripts/fuzz.sh fuzzes without bounds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh build-asan -DNUVOLEX_CORE_ONLY=ON -DNUVOLEX_SANITIZE=ON -DNUVOLEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600

# The window layer, the dialogs, the main view and the programs of the
# distribution medium under the same sanitizers:
# a window, control, font or brush freed twice, or never, shows here.
# Each test case is a CTest test of its own (label "gui": gui_tests,
# launcher_tests, updater_tests; the non-GUI tests ran above), run in parallel.
./scripts/build.sh build-asan-gui -DNUVOLEX_SANITIZE=ON -DNUVOLEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
./scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUVOLEX_CORE_ONLY=ON \
  -DNUVOLEX_SANITIZE=ON -DNUVOLEX_FUZZ=ON -DNUVOLEX_BENCH=OFF

# The fuzz targets run beside the GUI tests: one long target takes most of
# their time on a single core. Their output follows the GUI tests' output.
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)" --timeout 900 \
  > build-fuzz/ctest-output.txt 2>&1 &
fuzz_job=$!

gui_status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan-gui -L '^gui$' --output-on-failure -j "$(nproc)" --timeout 600 || gui_status=$?

fuzz_status=0
wait "$fuzz_job" || fuzz_status=$?
cat build-fuzz/ctest-output.txt
if [ "$gui_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ]; then
  echo "test-extra: GUI sanitizer tests exit $gui_status, fuzz targets exit $fuzz_status" >&2
  exit 1
fi

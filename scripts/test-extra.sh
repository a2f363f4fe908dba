#!/usr/bin/env bash
# The sanitizer build of the non-GUI libraries (AddressSanitizer and
# UndefinedBehaviorSanitizer) with their tests, beside the normal build; then
# the fuzz targets (clang, libFuzzer with both sanitizers), each replaying
# its committed corpus and running a fixed number of inputs from a fixed
# seed. scripts/fuzz.sh fuzzes without bounds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh build-asan -DNUVOLEX_CORE_ONLY=ON -DNUVOLEX_SANITIZE=ON -DNUVOLEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600

./scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUVOLEX_CORE_ONLY=ON \
  -DNUVOLEX_SANITIZE=ON -DNUVOLEX_FUZZ=ON -DNUVOLEX_BENCH=OFF
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)" --timeout 900

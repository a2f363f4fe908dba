#!/usr/bin/env bash
# The sanitizer build of the non-GUI libraries (AddressSanitizer and
# UndefinedBehaviorSanitizer) with their tests, beside the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh build-asan -DNUVOLEX_CORE_ONLY=ON -DNUVOLEX_SANITIZE=ON -DNUVOLEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600

# The window layer, the dialogs and the main view under the same sanitizers:
# a window, control, font or brush freed twice, or never, shows here.
./scripts/build.sh build-asan-gui -DNUVOLEX_SANITIZE=ON -DNUVOLEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./build-asan-gui/tests/gui/gui_tests

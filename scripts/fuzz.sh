#!/usr/bin/env bash
# Open-ended fuzzing (not part of the test script).
#
#   scripts/fuzz.sh TARGET [SECONDS] [JOBS]   fuzz one target (registration,
#                                             fundamentals, protocol, files,
#                                             values, link) for SECONDS (0, the
#                                             default: until stopped) in JOBS
#                                             processes (default 1)
#   scripts/fuzz.sh --seeds                   rewrite the seed inputs of the
#                                             committed corpora
#
# New inputs collect in build-fuzz/fuzzing/<target>/ beside the committed
# corpus tests/fuzz/corpus/<target>/, which is only read. An input that
# finds a fault is written to build-fuzz/fuzzing/ as crash-*, leak-*,
# timeout-* or oom-*; once the fault is fixed, copy it into the committed
# corpus as regress-<what>, so that every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--seeds" ]; then
  ./scripts/build.sh build
  build/tests/fuzz_seed_writer tests/fuzz/corpus
  exit 0
fi

target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [JOBS] | --seeds}"
seconds="${2:-0}"
jobs="${3:-1}"
corpus="tests/fuzz/corpus/$target"
[ -d "$corpus" ] || { echo "no such target: $target" >&2; exit 2; }

./scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUVOLEX_CORE_ONLY=ON \
  -DNUVOLEX_SANITIZE=ON -DNUVOLEX_FUZZ=ON -DNUVOLEX_BENCH=OFF
work="build-fuzz/fuzzing"
mkdir -p "$work/$target"
# The longest input each target takes, as the tests run it.
max_len=$(sed -n "s/^nuvolex_fuzz_target($target [^ ]* [0-9]* \([0-9]*\).*/\1/p" tests/fuzz/CMakeLists.txt)
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
export TZ=UTC0
exec "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" "${parallel[@]}" -detect_leaks=0 -timeout=20 -rss_limit_mb=4096 -max_len="${max_len:-4096}" \
  -artifact_prefix="$work/" "$work/$target" "$corpus"

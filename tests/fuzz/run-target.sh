#!/bin/sh
# run-target.sh TARGET CORPUS WORK [libFuzzer options...]
# Runs a fuzz target over its committed corpus and on. New inputs go to
# WORK/new (emptied first), so the committed corpus is only read; an input
# that finds a fault is written to WORK/ and the run fails.
# The targets keep their records from run to run, so the per-input leak
# check (which counts allocations) is off; leaks are still reported when the
# process ends.
set -e
target=$1 corpus=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/new"
exec "$target" -timeout=20 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/new" "$corpus"

#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted with the repository's
# .clang-format; names the files. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted with .clang-format:" >&2
  echo "$bad" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program Nuvolexa.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build
if [ -x build/app/Nuvolexa ]; then
  if [ -x build/tools/factory/nuvolex-factory-files ]; then
    build/tools/factory/nuvolex-factory-files
  fi
  exec build/app/Nuvolexa "$@"
else
  echo "Built the libraries and tests in build/; the main program is not part of this build yet."
fi

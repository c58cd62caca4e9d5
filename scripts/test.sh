#!/usr/bin/env bash
# Sets up, builds and runs every test: deps, configure "dev" (ASan and UBSan), build, ctest in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev -j "$(nproc)" --timeout 600 "$@"

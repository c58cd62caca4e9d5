#!/usr/bin/env bash
# Builds the benchmarks in "release" and runs each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
cmake --preset release >/dev/null
cmake --build --preset release
for bench in build/release/bench/bench_*; do
    [[ -x "$bench" ]] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
for peer in bench/peers/*.sh; do
    [[ -f "$peer" ]] && bash "$peer"
done
exit 0

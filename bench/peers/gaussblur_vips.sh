#!/usr/bin/env bash
# GaussBlurPlane against libvips' approximate gaussblur: both run inside bench_imaging on the same plane in
# memory with the same number of threads, alternating, and the benchmark prints the medians and their ratio
# (speedup = vips / ours). Timing the vips command instead would add its process start and file traffic.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/release/bench/bench_imaging
if [[ ! -x $bench ]]; then
    echo "gaussblur_vips: needs $bench (cmake --preset release && cmake --build build/release --target bench_imaging)"
    exit 0
fi
exec "$bench" --benchmark_filter='BM_GaussBlurVsVips' "$@"

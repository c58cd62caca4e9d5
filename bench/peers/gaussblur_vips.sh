#!/usr/bin/env bash
# GaussBlurPlane against libvips' gaussblur on the same plane in the same run. Four box passes of window r
# have the variance of a Gaussian with sigma = sqrt((r*r - 1) / 3); libvips runs with approximate precision
# (its own box-filter approximation) and the same number of threads.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/release/bench/bench_imaging
if ! command -v vips >/dev/null || [[ ! -x $bench ]]; then
    echo "gaussblur_vips: needs vips (libvips-tools) and $bench (scripts/bench.sh builds it)"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
radius=12
sigma=$(python3 -c "import math; print(math.sqrt(($radius * $radius - 1) / 3))")

echo "== GaussBlurPlane vs vips gaussblur (radius $radius, sigma $sigma)"
printf '%-12s %7s %12s %12s %7s\n' size threads ours_ms vips_ms ratio
index=0
for size in 1500x1500 2820x1880 8640x6480; do
    w=${size%x*} h=${size#*x}
    # Coverage blocks and noise, as the benchmark's own plane.
    python3 - "$w" "$h" "$work/plane_$size.raw" <<'PY'
import sys, random
w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(1)
noise = [rng.randrange(65281) for _ in range(4096)]
with open(path, "wb") as f:
    for y in range(h):
        row = bytearray()
        for x in range(w):
            v = 65280 if ((x // 64 + y // 64) % 2) else noise[(x * 7 + y * 13) % 4096]
            row += v.to_bytes(4, "little")
        f.write(row)
PY
    vips rawload "$work/plane_$size.raw" "$work/plane_$size.v" "$w" "$h" 1 --format uint
    export "SC_BENCH_PLANE_$size=$work/plane_$size.raw"
    for threads in 1 2; do
        ours=$("$bench" --benchmark_filter="BM_GaussBlurPlane/size:$index/threads:$threads/radius:$radius/" \
            --benchmark_format=csv 2>/dev/null | awk -F, '/BM_GaussBlurPlane/ {print $3}' | head -1)
        best=""
        for _ in 1 2 3; do
            start=$(date +%s%N)
            VIPS_CONCURRENCY=$threads vips gaussblur "$work/plane_$size.v" "$work/out.v" "$sigma" --precision approximate
            t=$((($(date +%s%N) - start) / 1000))
            [[ -z $best || $t -lt $best ]] && best=$t
        done
        vips_ms=$(python3 -c "print(round($best / 1000, 2))")
        ratio=$(python3 -c "print(round($ours / $vips_ms, 2))")
        printf '%-12s %7s %12.2f %12.2f %7s\n' "$size" "$threads" "$ours" "$vips_ms" "$ratio"
    done
    index=$((index + 1))
done
echo "(ratio = ours / vips; below 1 means GaussBlurPlane is faster)"

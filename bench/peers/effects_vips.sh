#!/usr/bin/env bash
# The shadow, blur and frame effects against libvips doing the same work on the same pixels in memory, with
# the same number of threads, in one run of bench_effects each (libvips is linked into it from libvips-dev):
# the shadow against gaussblur of the alpha band plus composite2, the blur against gaussblur, the frame
# against composite2 of a ready-made plate. Also prints the re-render goals.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/release/bench/bench_effects
if [[ ! -x $bench ]]; then
    echo "effects_vips: needs $bench (cmake --preset release && cmake --build build/release --target bench_effects)"
    exit 0
fi
for threads in 1 2; do
    json=$(SC_BENCH_THREADS=$threads "$bench" --benchmark_format=json --benchmark_min_time=0.5 \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null)
    echo "== $threads thread(s), medians of 3"
    python3 - "$json" <<'PY'
import json, sys
runs = json.loads(sys.argv[1])["benchmarks"]
ms = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
print(f"{'effect':<10} {'size':>6} {'ours_ms':>9} {'ms/MP':>7} {'vips_ms':>9} {'ratio':>6}")
for effect in ("Shadow", "Blur", "Frame"):
    for size, mp in ((0, 2.25), (1, 5.29)):
        ours = ms.get(f"BM_{effect}/size:{size}/real_time")
        theirs = ms.get(f"BM_Vips{effect}/size:{size}/real_time")
        if ours is None:
            continue
        ratio = f"{ours / theirs:6.2f}" if theirs else "     -"
        vips = f"{theirs:9.2f}" if theirs else "        -"
        print(f"{effect:<10} {mp:>6} {ours:9.2f} {ours / mp:7.2f} {vips} {ratio}")
for effect in ("Shadow", "Blur", "Frame"):
    t = ms.get(f"BM_Rerender{effect}/real_time")
    if t is not None:
        print(f"re-render after a setter, {effect.lower()}: {t:.1f} ms (goal 50 ms on 2.25 MP)")
PY
done
echo "(ratio = ours / vips; below 1 means the effect is faster than libvips)"

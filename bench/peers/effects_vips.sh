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
    csv=$(SC_BENCH_THREADS=$threads "$bench" --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null |
        grep '^"BM_')
    echo "== $threads thread(s)"
    python3 - "$csv" <<'PY'
import csv, io, sys
rows = {r[0].strip('"'): r for r in csv.reader(io.StringIO(sys.argv[1]))}
ms = {name: float(r[2]) for name, r in rows.items()}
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

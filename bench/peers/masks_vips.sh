#!/usr/bin/env bash
# The masks on a 2.25 MP cache against libvips in the same run (bench_masks calls libvips' C API itself):
# the feather against gaussblur of the same variance, the picture mask against resize with the linear
# kernel. Runs once on one core and once on two (taskset), since both sides take the cores they may use.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/release/bench/bench_masks
if [[ ! -x $bench ]] || ! command -v taskset >/dev/null; then
    echo "masks_vips: needs $bench (scripts/bench.sh builds it; libvips-dev) and taskset"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for cores in 0 0,1; do
    taskset -c "$cores" "$bench" --benchmark_format=json --benchmark_min_time=0.3 >"$work/run_$cores.json"
done
python3 - "$work"/run_*.json <<'PY'
import json, sys
goal_ms = 50.0
peer = {"BM_FeatherMask": "BM_VipsGaussblur", "BM_BitmapMask": "BM_VipsResizeLinear"}
print("== masks on a 2.25 MP cache (goal %.0f ms) against libvips" % goal_ms)
print("%-28s %7s %9s %9s %7s %5s" % ("benchmark", "threads", "ours_ms", "vips_ms", "ratio", "goal"))
for path in sys.argv[1:]:
    runs = {b["name"]: b for b in json.load(open(path))["benchmarks"]}
    for name, run in runs.items():
        family = name.split("/")[0]
        if family.startswith("BM_Vips"):
            continue
        ms = run["real_time"]
        # The feather's peer blurs with the same percentage; the stretch has one peer for every rotation.
        if family == "BM_FeatherMask":
            vips_name = name.replace(family, peer[family])
        else:
            vips_name = peer.get(family, "") + "/real_time"
        vips = runs.get(vips_name, {}).get("real_time")
        ratio = "%7.2f" % (ms / vips) if vips else "      -"
        vips_text = "%9.2f" % vips if vips else "        -"
        print("%-28s %7d %9.2f %s %s %5s" % (name.replace("/real_time", ""), run["threads"], ms, vips_text, ratio,
                                          "ok" if ms <= goal_ms else "OVER"))
PY

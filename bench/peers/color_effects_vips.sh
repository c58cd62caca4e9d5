#!/usr/bin/env bash
# The colour and emboss effects against the nearest libvips operations on the same pixels, in the same run of
# bench_color_effects: maplut for brightness/contrast, sRGB2HSV then HSV2sRGB for the HSL shift, recomb for sepia and
# a 3 x 3 conv for the emboss. One and two cores (taskset; libvips gets as many threads).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/release/bench/bench_color_effects
if [[ ! -x $bench ]] || ! command -v taskset >/dev/null; then
    echo "color_effects_vips: needs $bench (scripts/bench.sh builds it) and taskset"
    exit 0
fi
pairs="BrightContr:VipsMaplut HSLAdjust:VipsHSV Sepia:VipsRecomb Emboss:VipsConv"
echo "== colour effects and emboss vs libvips (ms per run)"
printf '%-12s %-6s %7s %10s %10s %7s\n' effect size cores ours_ms vips_ms ratio
for cores in 1 2; do
    cpus=$(seq -s, 0 $((cores - 1)))
    csv=$(VIPS_CONCURRENCY=$cores taskset -c "$cpus" "$bench" \
        --benchmark_filter='BrightContr|HSLAdjust|Sepia|Emboss|Vips' --benchmark_format=csv 2>/dev/null)
    for pair in $pairs; do
        ours=${pair%%:*} theirs=${pair#*:}
        for size in 0 1; do
            o=$(awk -F, -v n="\"BM_$ours/$size/real_time\"" '$1 == n {print $3}' <<<"$csv")
            t=$(awk -F, -v n="\"BM_$theirs/$size/real_time\"" '$1 == n {print $3}' <<<"$csv")
            [[ -z $o || -z $t ]] && continue
            label=$([[ $size == 0 ]] && echo 2.25MP || echo 5.3MP)
            printf '%-12s %-6s %7s %10.2f %10.2f %7.2f\n' "$ours" "$label" "$cores" "$o" "$t" \
                "$(python3 -c "print($o / $t)")"
        done
    done
done
echo "(ratio = ours / vips; below 1 means ours is faster)"

#!/usr/bin/env bash
# Sets up, builds (release) and starts Sigilcraft; arguments go to the program (a project file to open).
#   scripts/run.sh [project.mkw]     Sigilcraft
#   scripts/run.sh --kestrel         Kestrel, the module registrar, instead
set -euo pipefail
cd "$(dirname "$0")/.."
program=sigilcraft
target=sigilcraft
if [[ "${1:-}" == "--kestrel" ]]; then
    shift
    program=kestrel
    target=kestrel
fi
bash scripts/deps.sh
# Running needs neither the tests nor the benchmarks; scripts/bench.sh turns the benchmarks back on.
cmake --preset release -DSC_BENCH=OFF >/dev/null
cmake --build --preset release --target "$target"
binary=$(find build/release -maxdepth 2 -type f -name "$program" -perm -u+x | head -n 1)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display found; starting $program under xvfb-run (a virtual display nobody sees)"
    exec xvfb-run -a "$binary" "$@"
fi
exec "$binary" "$@"

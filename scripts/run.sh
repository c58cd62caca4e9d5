#!/usr/bin/env bash
# Sets up, builds (release) and starts Sigilcraft. Arguments go to the program (a project file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sigilcraft
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display found; starting Sigilcraft under xvfb-run (a virtual display nobody sees)"
    exec xvfb-run -a build/release/app/sigilcraft "$@"
fi
exec build/release/app/sigilcraft "$@"

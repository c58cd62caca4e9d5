#!/usr/bin/env bash
# Installs every Debian package and npm tool that building, testing and the outside peers of the tests need.
# Idempotent: when everything is present it only asks dpkg and returns within seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    # build
    build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
    qt6-base-dev libqt6opengl6-dev qt6-charts-dev libgl-dev libxkbcommon-dev
    libpugixml-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libopenjp2-7-dev
    libfreetype-dev libfontconfig-dev libuemf-dev libzip-dev libcurl4-openssl-dev libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core
    # running without a display
    xvfb xauth x11-utils
    # outside peers of the tests
    python3 python3-pil python3-numpy imagemagick poppler-utils libtiff-tools giflib-tools pngcheck icoutils
    libopenjp2-tools libxml2-utils libjpeg-turbo-progs s3cmd tzdata
    # Windows modules with version resources, and an independent reader of them
    binutils-mingw-w64-x86-64 python3-pefile
    libopenjp2-tools libxml2-utils libjpeg-turbo-progs s3cmd
    libopenjp2-tools libxml2-utils libjpeg-turbo-progs s3cmd tzdata libwmf-bin
    # the speed peer of the blur benchmarks
    libvips-tools
    # independent references for polygon coverage and stroke offsets
    python3-shapely python3-pyclipper
    # an independent renderer for the polygon presets
    python3-cairo
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# Node.js and npm come with the machine; Debian's own packages conflict with them, so only a machine without
# node gets Debian's.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

if ((${#missing[@]})); then
    echo "deps: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm tools live in the project's own folder so that they never touch the system's.
npm_dir="$here/tests/peers/node"
if [[ -f "$npm_dir/package.json" && ! -d "$npm_dir/node_modules" ]]; then
    echo "deps: installing npm tools"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "deps: ready"

#!/usr/bin/env bash
# Installs the Debian packages Sigilcraft needs.
#   scripts/deps.sh          what building and running need
#   scripts/deps.sh --tests  that, plus the test tools, the outside peers of the tests and their locale
# Idempotent: when everything is present it asks dpkg once and returns within a second.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

with_tests=0
[[ "${1:-}" == "--tests" ]] && with_tests=1

# Building and running.
packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev libqt6opengl6-dev qt6-charts-dev libgl-dev libxkbcommon-dev
    libpugixml-dev zlib1g-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libopenjp2-7-dev
    libfreetype-dev libfontconfig-dev libuemf-dev libzip-dev libcurl4-openssl-dev libssl-dev
    # the free fonts that stand in for the usual Windows ones
    fonts-liberation2 fonts-dejavu-core
    # a virtual display when the program is started without one
    xvfb xauth
    # the desktop's mail program is handed the picture to send through xdg-email
    xdg-utils
)

# Testing and measuring.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # the fuzz preset and LeakSanitizer
    clang libclang-rt-14-dev
    # time zones and a second locale for the locale-independence tests
    tzdata locales
    # outside peers of the tests
    python3 python3-pil python3-numpy imagemagick poppler-utils libtiff-tools giflib-tools pngcheck icoutils
    libopenjp2-tools libxml2-utils libjpeg-turbo-progs s3cmd libwmf-bin
    # the validator of the software centre's metainfo file
    appstream
    # the metafile player's peers: LibreOffice draws EMF and WMF to PDF; wmf2gd needs the Ghostscript fonts
    libreoffice-draw-nogui gsfonts
    # the word-processor output's peer: LibreOffice Writer turns the written document into a PDF
    libreoffice-writer-nogui
    # Windows modules with version resources, and an independent reader of them
    binutils-mingw-w64-x86-64 python3-pefile
    # the speed peer of the blur benchmarks (libvips-dev: linked into the effect benchmarks) and the
    # reference Gaussian of the shadow and blur tests
    libvips-tools libvips-dev
    # independent references for polygon coverage and stroke offsets
    python3-shapely python3-pyclipper
    # an independent renderer for the polygon presets, and the speed peer of the rasteriser's benchmark
    python3-cairo libcairo2-dev
    # the speed peer of the page benchmark: librsvg renders the same page drawn as SVG
    librsvg2-dev
    # checks of the installed desktop entry and file type
    desktop-file-utils shared-mime-info libglib2.0-bin
    # xwininfo, with which the screenshot tests find the program's window
    x11-utils
    # an independent reader of font files, and the face matcher the font tests compare with
    python3-fonttools fontconfig
    # FreeType's own measuring and rendering, the peer of the plain text shapes' text layer
    python3-freetype
    # the screen colour picker's peers: xdotool moves and clicks on the virtual display; a private session
    # bus (dbus-daemon) carries a stand-in desktop portal written with python3-dbus
    xdotool dbus-daemon python3-dbus
)
((with_tests)) && packages+=("${test_packages[@]}")

# One dpkg query for every name; a name dpkg has never heard of prints nothing and counts as missing.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
    awk '$NF == "installed" && $(NF-1) == "ok" { sub(/:.*/, "", $1); print $1 }')
declare -A have=()
for p in "${installed[@]}"; do have[$p]=1; done
missing=()
for p in "${packages[@]}"; do
    [[ -n "${have[$p]:-}" ]] || missing+=("$p")
done

# Node.js and npm come with the machine; Debian's own packages conflict with them, so only a machine without
# node gets Debian's. Only the tests use them.
((with_tests)) && ! command -v npm >/dev/null 2>&1 && missing+=(nodejs npm)

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

if ((${#missing[@]})); then
    echo "deps: installing ${missing[*]}"
    echo "deps: if another package manager (automatic updates, say) holds the dpkg lock, this waits up to" \
        "15 minutes for it"
    apt_options=(-o DPkg::Lock::Timeout=900 -qq)
    "${sudo_cmd[@]}" apt-get "${apt_options[@]}" update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y \
        --no-install-recommends "${missing[@]}" >/dev/null
fi

if ((with_tests)); then
    # The locale tests switch to German formats to show that numbers and dates stay as files need them.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        echo "deps: generating the de_DE.UTF-8 locale"
        "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
    fi
    # npm tools live in the project's own folder so that they never touch the system's.
    npm_dir="$here/tests/peers/node"
    if [[ -f "$npm_dir/package.json" && ! -d "$npm_dir/node_modules" ]]; then
        echo "deps: installing npm tools"
        (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
fi
echo "deps: ready"

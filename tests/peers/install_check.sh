#!/usr/bin/env bash
# Installs the build in <build> into the empty folder <prefix> and checks what a Linux desktop relies on: both
# programs, the data folder, a valid desktop entry, the icon, and a file type that names each given project
# file (arguments after the prefix: "<file>=<expected type>").
set -euo pipefail
build=$1 prefix=$2
shift 2
fail() { echo "install_check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/sigilcraft bin/kestrel share/sigilcraft/Tips.ini share/sigilcraft/Slogans/General.slo \
    share/applications/sigilcraft.desktop share/mime/packages/sigilcraft.xml \
    share/icons/hicolor/scalable/apps/sigilcraft.svg; do
    [[ -f "$prefix/$f" ]] || fail "missing $f"
done
for size in 16 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/sigilcraft.png"
    [[ "$(/usr/bin/python3 -c "import sys; from PIL import Image; print('%dx%d' % Image.open(sys.argv[1]).size)" "$png")" == \
        "${size}x${size}" ]] || fail "icon $png is not ${size}x${size}"
done
desktop-file-validate "$prefix/share/applications/sigilcraft.desktop" || fail "desktop entry rejected"
grep -qx 'Exec=sigilcraft %f' "$prefix/share/applications/sigilcraft.desktop" || fail "Exec line"
"$prefix/bin/kestrel" --version | grep -q '^Kestrel ' || fail "kestrel --version"

update-mime-database "$prefix/share/mime" || fail "update-mime-database rejected the package"
for pair in "$@"; do
    file=${pair%=*} expected=${pair##*=}
    type=$(XDG_DATA_HOME="$prefix/none" XDG_DATA_DIRS="$prefix/share:/usr/share" \
        gio info -a standard::content-type "$file" 2>/dev/null | sed -n 's/.*standard::content-type: //p')
    [[ "$type" == "$expected" ]] || fail "$file is $type, not $expected"
done
echo "install_check: ok"

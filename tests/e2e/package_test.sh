#!/usr/bin/env bash
# Makes the Debian package from a build tree with cpack, unpacks it with dpkg-deb into a fresh
# root and checks what a Debian system gets: every file `cmake --install` installs (man pages
# compressed), the package's own documents, both programs stripped, the Depends and
# Recommends the window needs, a valid desktop entry and metainfo, icons of the sizes their
# folders name, no lintian error; and that the unpacked programs run.
#   package_test.sh CMAKE CPACK BUILD_DIR VERSION
set -euo pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 CMAKE CPACK BUILD_DIR VERSION" >&2
    exit 2
fi
cmake=$1
cpack=$2
build=$3
version=$4
skip_code=77
for tool in dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/install-deps.sh --tests installs it)"
        exit $skip_code
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$work/out/zeroraz_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"
dpkg-deb -x "$deb" "$root"

# Everything `cmake --install` puts under /usr is in the package; man pages gzipped.
"$cmake" --install "$build" --prefix "$work/plain/usr" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
while IFS= read -r -d '' path; do
    relative=${path#"$work/plain/"}
    if [[ $relative == usr/share/man/* ]]; then
        [[ -e $root/$relative.gz || -L $root/$relative.gz ]] ||
            fail "$relative is not in the package as $relative.gz"
    else
        [[ -e $root/$relative ]] || fail "$relative is not in the package"
    fi
done < <(find "$work/plain" \( -type f -o -type l \) -print0)
if [[ -d $root/usr/share/man ]]; then
    uncompressed=$(find "$root/usr/share/man" \( -type f -o -type l \) ! -name '*.gz')
    [[ -z $uncompressed ]] || fail "man pages not compressed: $uncompressed"
fi

# The files a desktop and Debian's tools look for, by name.
expected=(
    usr/bin/zeroraz
    usr/bin/zeroraz-cli
    usr/share/applications/example.zeroraz.Zeroraz.desktop
    usr/share/metainfo/example.zeroraz.Zeroraz.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/zeroraz.svg
    usr/share/doc/zeroraz/copyright
    usr/share/doc/zeroraz/changelog.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/zeroraz.png")
done
for relative in "${expected[@]}"; do
    [[ -f $root/$relative ]] || fail "$relative is not in the package"
done

# A PNG's width and height, from its header.
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
for size in "${sizes[@]}"; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/zeroraz.png
    [[ $(png_size "$icon") == "${size}x${size}" ]] ||
        fail "the icon in ${size}x${size}/apps is $(png_size "$icon")"
done

for program in zeroraz zeroraz-cli; do
    description=$(file -b "$root/usr/bin/$program")
    [[ $description == *ELF* && $description == *", stripped"* ]] ||
        fail "usr/bin/$program is not a stripped program: $description"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
    fonts-wqy-microhei fonts-arphic-uming; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "Depends lacks $package: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-translations-l10n* ]] ||
    fail "Recommends lacks qt6-translations-l10n"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/example.zeroraz.Zeroraz.desktop" ||
        fail "the packaged desktop entry is not valid"
else
    echo "note: desktop-file-validate is not installed; the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/example.zeroraz.Zeroraz.metainfo.xml" \
        >"$work/appstream.log" 2>&1 || fail "the packaged metainfo is not valid: $(cat "$work/appstream.log")"
else
    echo "note: appstreamcli is not installed; the metainfo is not validated"
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian: $(cat "$work/lintian.log")"
    grep -E '^[WE]: ' "$work/lintian.log" || true
else
    echo "note: lintian is not installed; the package is not checked by it"
fi

out=$("$root/usr/bin/zeroraz-cli" --version) || fail "the packaged zeroraz-cli --version failed"
[[ $out == "zeroraz-cli $version" ]] || fail "zeroraz-cli --version printed \"$out\""

# The packaged window program, started without a display, says so and ends.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    "$root/usr/bin/zeroraz" >"$work/gui.out" 2>"$work/gui.err" || status=$?
[[ $status -eq 1 && $(wc -l <"$work/gui.err") -eq 1 ]] ||
    fail "the packaged zeroraz without a display: exit $status, stderr: $(cat "$work/gui.err")"

echo "PASSED"

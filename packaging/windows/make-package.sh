#!/usr/bin/env bash
# Makes the Windows installer and the portable zip from the two built programs:
#   make-package.sh VERSION WINDOW_EXE CLI_EXE ICON OUTPUT_DIR
# gives OUTPUT_DIR/zeroraz-VERSION-win64-setup.exe (NSIS, packaging/windows/zeroraz.nsi) and
# OUTPUT_DIR/zeroraz-VERSION-win64.zip (the programs and readme.txt). The build's target
# windows-package (cmake/WindowsPackage.cmake) runs it; scripts/package-windows.sh runs that.
# ZR_MAKENSIS, ZR_ZIP and ZR_STRIP name the tools (makensis, zip and x86_64-w64-mingw32-strip by
# default). zip's own variables, which would change what it does, are not passed on.
set -euo pipefail

if [[ $# -ne 5 ]]; then
    echo "usage: $0 VERSION WINDOW_EXE CLI_EXE ICON OUTPUT_DIR" >&2
    exit 2
fi
version=$1 window=$2 cli=$3 icon=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
makensis=${ZR_MAKENSIS:-makensis}
zip=${ZR_ZIP:-zip}
strip=${ZR_STRIP:-x86_64-w64-mingw32-strip}
unset ZIP ZIPOPT

if [[ ! -f $window ]]; then
    echo "make-package.sh: the window program zeroraz.exe is missing ($window): the installer" \
        "and the zip hold both programs, so the window (CMake target zeroraz, in winui/) must" \
        "be built first" >&2
    exit 1
fi
for file in "$cli" "$icon"; do
    if [[ ! -f $file ]]; then
        echo "make-package.sh: $file is missing" >&2
        exit 1
    fi
done

# makensis works in the script's folder: every path it gets is absolute.
mkdir -p "$out"
out=$(cd "$out" && pwd)
icon=$(realpath "$icon")
name=zeroraz-$version-win64
setup=$out/$name-setup.exe
archive=$out/$name.zip
work=$out/windows-package
stage=$work/stage
# Whatever an earlier run made goes first: a failed run leaves no package at all.
rm -rf "$work" "$setup" "$archive"
mkdir -p "$stage"

# What ships: the programs without their debugging sections, and the readme as Notepad reads
# it everywhere (UTF-8 with a byte order mark, CR LF).
"$strip" -o "$stage/zeroraz.exe" "$window"
"$strip" -o "$stage/zeroraz-cli.exe" "$cli"
{
    printf '\xef\xbb\xbf'
    sed -e "s/@ZR_VERSION@/$version/g" -e 's/$/\r/' "$here/readme.txt.in"
} >"$stage/readme.txt"

# Each file is made under a name of its own and renamed into place only when whole, so a
# failed run never leaves a package that looks finished.
"$makensis" -V2 -INPUTCHARSET UTF8 \
    "-DZR_VERSION=$version" "-DZR_STAGE=$stage" "-DZR_ICON=$icon" \
    "-DZR_OUTPUT=$work/$name-setup.exe" "$here/zeroraz.nsi"
(cd "$stage" && "$zip" -q -X "$work/portable.zip" zeroraz.exe zeroraz-cli.exe readme.txt)
mv -f "$work/$name-setup.exe" "$setup"
mv -f "$work/portable.zip" "$archive"
rm -rf "$work"
echo "Made $setup"
echo "Made $archive"

#!/usr/bin/env bash
# Makes the two Debian packages from a build tree with cpack and checks what a Debian system
# gets from them:
#  - zeroraz-cli holds the command line, its man pages (English, Chinese) and bash completion,
#    and depends only on packages that hold the libraries it loads (no Qt, no fonts);
#    unpacked into a root that holds nothing else but those libraries, it runs a batch and
#    takes it back;
#  - zeroraz holds the window program and what a desktop shows of it, and depends on
#    zeroraz-cli of the same version, the fonts and Qt; every file `cmake --install` installs
#    is in exactly one of the two (man pages compressed), with each package's own documents;
#  - the version sorts after the last combined package's, and zeroraz-cli replaces and breaks
#    that package, so that apt and dpkg upgrade it to either new package (tried on a dpkg
#    database of its own, with stand-ins for the libraries, where dpkg can run here);
#  - a valid desktop entry and metainfo, the maker's home page as the program gives it, no
#    lintian error or warning, and the README's install lines naming these packages.
#   package_test.sh CMAKE CPACK BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail

if [[ $# -ne 5 ]]; then
    echo "usage: $0 CMAKE CPACK BUILD_DIR VERSION SOURCE_DIR" >&2
    exit 2
fi
cmake=$1
cpack=$2
build=$3
version=$4
source_dir=$5
skip_code=77
# The version of the last package that held both programs.
combined_version=2.0.0.0
for tool in dpkg dpkg-deb dpkg-query dpkg-shlibdeps file ldd; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/install-deps.sh --tests installs it)"
        exit $skip_code
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
arch=$(dpkg --print-architecture)

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
made=("$work"/out/*.deb)
cli_deb=$(echo "$work"/out/zeroraz-cli_*_"$arch".deb)
gui_deb=$(echo "$work"/out/zeroraz_*_"$arch".deb)
[[ ${#made[@]} -eq 2 && -f $cli_deb && -f $gui_deb ]] ||
    fail "cpack made $(cd "$work/out" && echo *.deb), not the two packages zeroraz and zeroraz-cli"

# One Debian version for both: the program's own version with a Debian revision, sorting
# after the combined package's.
debian_version=$(dpkg-deb -f "$gui_deb" Version)
[[ $(dpkg-deb -f "$cli_deb" Version) == "$debian_version" ]] ||
    fail "the packages' versions differ: $debian_version, $(dpkg-deb -f "$cli_deb" Version)"
[[ $debian_version == "$version"-* ]] ||
    fail "the Debian version $debian_version is not the program's $version with a revision"
dpkg --compare-versions "$debian_version" gt "$combined_version" ||
    fail "the Debian version $debian_version does not sort after $combined_version"
for deb in "$cli_deb" "$gui_deb"; do
    package=$(dpkg-deb -f "$deb" Package)
    [[ $(basename "$deb") == "${package}_${debian_version}_$arch.deb" ]] ||
        fail "$(basename "$deb") holds $package $debian_version"
done

cli_root=$work/cli
gui_root=$work/gui
dpkg-deb -x "$cli_deb" "$cli_root"
dpkg-deb -x "$gui_deb" "$gui_root"

# Everything `cmake --install` puts under /usr is in exactly one package; man pages gzipped.
"$cmake" --install "$build" --prefix "$work/plain/usr" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
while IFS= read -r -d '' path; do
    relative=${path#"$work/plain/"}
    [[ $relative == usr/share/man/* ]] && relative+=.gz
    holders=()
    for root in "$cli_root" "$gui_root"; do
        [[ -e $root/$relative || -L $root/$relative ]] && holders+=("$(basename "$root")")
    done
    [[ ${#holders[@]} -eq 1 ]] ||
        fail "$relative is in ${#holders[@]} packages (${holders[*]}), not in one"
done < <(find "$work/plain" \( -type f -o -type l \) -print0)
for root in "$cli_root" "$gui_root"; do
    if [[ -d $root/usr/share/man ]]; then
        uncompressed=$(find "$root/usr/share/man" \( -type f -o -type l \) ! -name '*.gz')
        [[ -z $uncompressed ]] || fail "man pages not compressed: $uncompressed"
    fi
done

# The files a desktop, a shell and Debian's tools look for, by name, and in the right package.
cli_files=(
    usr/bin/zeroraz-cli
    usr/share/man/man1/zeroraz-cli.1.gz
    usr/share/man/zh_CN/man1/zeroraz-cli.1.gz
    usr/share/bash-completion/completions/zeroraz-cli
    usr/share/doc/zeroraz-cli/copyright
    usr/share/doc/zeroraz-cli/changelog.Debian.gz
)
gui_files=(
    usr/bin/zeroraz
    usr/share/man/man1/zeroraz.1.gz
    usr/share/applications/example.zeroraz.Zeroraz.desktop
    usr/share/metainfo/example.zeroraz.Zeroraz.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/zeroraz.svg
    usr/share/doc/zeroraz/copyright
    usr/share/doc/zeroraz/changelog.Debian.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    gui_files+=("usr/share/icons/hicolor/${size}x${size}/apps/zeroraz.png")
done
for relative in "${cli_files[@]}"; do
    [[ -f $cli_root/$relative ]] || fail "$relative is not in zeroraz-cli"
done
for relative in "${gui_files[@]}"; do
    [[ -f $gui_root/$relative ]] || fail "$relative is not in zeroraz"
done
# zeroraz-cli holds nothing of the window; zeroraz nothing of the command line.
while IFS= read -r relative; do
    case $relative in
    usr/bin/zeroraz-cli | usr/share/man/*/zeroraz-cli.1.gz | \
        usr/share/bash-completion/completions/zeroraz-cli | usr/share/doc/zeroraz-cli/* | \
        usr/share/locale/*/zeroraz-cli.mo) ;;
    *) fail "zeroraz-cli holds $relative, which is not the command line's" ;;
    esac
done < <(cd "$cli_root" && find . \( -type f -o -type l \) | sed 's|^\./||')
held=$(cd "$gui_root" && find . \( -type f -o -type l \) \( -name '*zeroraz-cli*' -o -path '*/bash-completion/*' \))
[[ -z $held ]] || fail "zeroraz holds files of the command line: $held"

# Each package's changelog begins with its version.
for changelog in "$cli_root/usr/share/doc/zeroraz-cli/changelog.Debian.gz" \
    "$gui_root/usr/share/doc/zeroraz/changelog.Debian.gz"; do
    package=$(basename "$(dirname "$changelog")")
    top=$(gzip -dc "$changelog" | head -n 1)
    [[ $top == "zeroraz ($debian_version) "* ]] ||
        fail "the changelog of $package begins \"$top\", not with $debian_version"
done

# A PNG's width and height, from its header.
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
for size in "${sizes[@]}"; do
    icon=$gui_root/usr/share/icons/hicolor/${size}x${size}/apps/zeroraz.png
    [[ $(png_size "$icon") == "${size}x${size}" ]] ||
        fail "the icon in ${size}x${size}/apps is $(png_size "$icon")"
done

for program in "$cli_root/usr/bin/zeroraz-cli" "$gui_root/usr/bin/zeroraz"; do
    description=$(file -b "$program")
    [[ $description == *ELF* && $description == *", stripped"* ]] ||
        fail "${program#"$work/"} is not a stripped program: $description"
done

# The names in a relation field ("a (>= 1), b | c" gives a, b, c), one a line.
relation_names() {
    tr ',|' '\n' <<<"$1" | sed -E 's/^ +//; s/[ (].*//' | grep -v '^$' || true
}
# Whether the relation field $1 holds the relation $2 exactly as written ("name (op version)").
holds_relation() {
    tr ',|' '\n' <<<"$1" | sed -E 's/^ +//; s/ +$//' | grep -qxF "$2"
}

# zeroraz-cli depends on what its own shared libraries need, and on nothing else: every package
# it names holds a library the program loads. So no Qt, no fonts, no zeroraz.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
libraries=$(ldd "$cli_root/usr/bin/zeroraz-cli") || fail "ldd zeroraz-cli: $libraries"
if grep -qi 'qt' <<<"$libraries"; then
    fail "zeroraz-cli loads Qt: $libraries"
fi
owners=()
while IFS= read -r library; do
    owner=""
    for candidate in "$library" "$(realpath "$library")"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1) && break
    done
    [[ -n $owner ]] && owners+=("${owner%%:*}")
done < <(grep -o '/[^ ]*' <<<"$libraries")
while IFS= read -r name; do
    case $name in
    *qt* | fonts-* | xdg-* | zeroraz*) fail "zeroraz-cli depends on $name: $cli_depends" ;;
    esac
    [[ " ${owners[*]} " == *" $name "* ]] ||
        fail "zeroraz-cli depends on $name, which holds none of its libraries (${owners[*]})"
done < <(relation_names "$cli_depends")
for name in libc6 libstdc++6; do
    relation_names "$cli_depends" | grep -qxF "$name" || fail "zeroraz-cli's Depends lacks $name"
done
[[ -z $(dpkg-deb -f "$cli_deb" Recommends) ]] || fail "zeroraz-cli recommends something"

# zeroraz: the command line of the same version, Qt, the fonts; Qt's translations and xdg-utils
# recommended.
gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
holds_relation "$gui_depends" "zeroraz-cli (= $debian_version)" ||
    fail "zeroraz does not depend on zeroraz-cli (= $debian_version): $gui_depends"
for name in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
    fonts-wqy-microhei fonts-arphic-uming; do
    relation_names "$gui_depends" | grep -qxF "$name" || fail "zeroraz's Depends lacks $name"
done
gui_recommends=$(dpkg-deb -f "$gui_deb" Recommends)
for name in qt6-translations-l10n xdg-utils; do
    relation_names "$gui_recommends" | grep -qxF "$name" ||
        fail "zeroraz's Recommends lacks $name: $gui_recommends"
done

# zeroraz-cli takes /usr/bin/zeroraz-cli over from the combined zeroraz: it replaces and breaks
# every zeroraz that held it, and no zeroraz of its own version.
relation_re='^zeroraz \(<< ([^ )]+)\)$'
for field in Replaces Breaks; do
    value=$(dpkg-deb -f "$cli_deb" $field)
    [[ $value =~ $relation_re ]] ||
        fail "zeroraz-cli's $field is \"$value\", not zeroraz (<< VERSION)"
    bound=${BASH_REMATCH[1]}
    if ! dpkg --compare-versions "$combined_version" lt "$bound" ||
        ! dpkg --compare-versions "$bound" le "$debian_version"; then
        fail "zeroraz-cli's $field zeroraz (<< $bound) misses $combined_version or hits $debian_version"
    fi
    [[ -z $(dpkg-deb -f "$gui_deb" $field) ]] || fail "zeroraz has a $field field"
done

# The maker's home page, as the program gives it, in both packages and in the metainfo.
home_page=$(sed -n 's/.*kMakerHomePage\[\] = "\([^"]*\)".*/\1/p' "$source_dir/about/MakerDetails.h")
[[ -n $home_page ]] || fail "no kMakerHomePage in about/MakerDetails.h"
metainfo=$gui_root/usr/share/metainfo/example.zeroraz.Zeroraz.metainfo.xml
for deb in "$cli_deb" "$gui_deb"; do
    [[ $(dpkg-deb -f "$deb" Homepage) == "$home_page" ]] ||
        fail "$(basename "$deb")'s Homepage is not $home_page"
done
grep -qF "<url type=\"homepage\">$home_page</url>" "$metainfo" ||
    fail "the metainfo's home page is not $home_page"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$gui_root/usr/share/applications/example.zeroraz.Zeroraz.desktop" ||
        fail "the packaged desktop entry is not valid"
else
    echo "note: desktop-file-validate is not installed; the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
        fail "the packaged metainfo is not valid: $(cat "$work/appstream.log")"
    # With the network, the addresses are fetched too: only one under the reserved .example
    # domain, which never resolves, may fail (see the README).
    status=0
    timeout 60 appstreamcli validate "$metainfo" >"$work/appstream-net.log" 2>&1 || status=$?
    if [[ $status -eq 124 ]]; then
        echo "note: appstreamcli validate with the network did not end within 60 s"
    elif [[ $status -ne 0 ]]; then
        # Each issue on one line; continuation lines are indented.
        awk '/^[A-Z]: / { if (line != "") print line; line = $0; next }
             /^ / { line = line $0; next }
             END { if (line != "") print line }' "$work/appstream-net.log" |
            grep -E '^[EW]: ' >"$work/appstream-issues" || true
        [[ -s $work/appstream-issues ]] ||
            fail "appstreamcli validate failed: $(cat "$work/appstream-net.log")"
        placeholder_re='^W: [^ ]+ url-not-reachable +https?://[^/ ]+\.example[/ ]'
        while IFS= read -r issue; do
            [[ $issue =~ $placeholder_re ]] ||
                fail "the metainfo fails with the network on more than a .example address: $issue"
        done <"$work/appstream-issues"
    fi
else
    echo "note: appstreamcli is not installed; the metainfo is not validated"
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$cli_deb" "$gui_deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian: $(cat "$work/lintian.log")"
else
    echo "note: lintian is not installed; the packages are not checked by it"
fi

# The README's install lines name these packages.
for package in zeroraz zeroraz-cli; do
    grep -qF "./build-deb/${package}_${debian_version}_" "$source_dir/README.md" ||
        fail "README.md names no ./build-deb/${package}_${debian_version}_*.deb"
done

out=$("$cli_root/usr/bin/zeroraz-cli" --version) || fail "the packaged zeroraz-cli --version failed"
[[ $out == "zeroraz-cli $version" ]] || fail "zeroraz-cli --version printed \"$out\""

# The command line on a machine without Qt: a root holding zeroraz-cli's package and the
# libraries ldd names, nothing else. There it rewrites a page and takes the batch back.
bare=$work/bare
cp -a "$cli_root/." "$bare/"
while IFS= read -r library; do
    mkdir -p "$bare$(dirname "$library")"
    cp -L "$library" "$bare$library"
done < <(grep -o '/[^ ]*' <<<"$libraries")
mkdir -p "$bare/site" "$bare/home"
printf 'old\n' >"$bare/site/page.html"
chroot_run=()
if [[ $(id -u) -eq 0 ]] && command -v chroot >/dev/null; then
    chroot_run=(chroot "$bare")
elif command -v unshare >/dev/null && unshare -r chroot "$bare" /usr/bin/zeroraz-cli --version >/dev/null 2>&1; then
    chroot_run=(unshare -r chroot "$bare")
fi
if [[ ${#chroot_run[@]} -gt 0 ]]; then
    bare_cli() {
        HOME=/home XDG_CONFIG_HOME=/home/config XDG_STATE_HOME=/home/state LC_ALL=C \
            "${chroot_run[@]}" /usr/bin/zeroraz-cli "$@"
    }
    bare_cli -p old new -f .html /site >"$work/bare.log" 2>&1 ||
        fail "zeroraz-cli alone in a root without Qt: $(cat "$work/bare.log")"
    cmp -s "$bare/site/page.html" <(printf 'new\r\n') ||
        fail "zeroraz-cli alone in a root without Qt did not rewrite the page"
    bare_cli --undo >"$work/bare.log" 2>&1 ||
        fail "zeroraz-cli --undo alone in a root without Qt: $(cat "$work/bare.log")"
    cmp -s "$bare/site/page.html" <(printf 'old\n') ||
        fail "zeroraz-cli --undo alone in a root without Qt did not put the page back"
else
    echo "note: no chroot here; zeroraz-cli is not run in a root without Qt"
fi

# The packaged window program, started without a display, says so and ends.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    "$gui_root/usr/bin/zeroraz" >"$work/gui.out" 2>"$work/gui.err" || status=$?
[[ $status -eq 1 && $(wc -l <"$work/gui.err") -eq 1 ]] ||
    fail "the packaged zeroraz without a display: exit $status, stderr: $(cat "$work/gui.err")"

# Upgrading the combined package. It is made here as it was: both programs and everything
# else in one package zeroraz of the last combined version.
old=$work/old
mkdir -p "$old/DEBIAN"
cp -a "$cli_root/." "$gui_root/." "$old/"
rm -rf "$old/usr/share/doc/zeroraz-cli"
{
    echo "Package: zeroraz"
    echo "Version: $combined_version"
    echo "Architecture: $arch"
    echo "Maintainer: $(dpkg-deb -f "$gui_deb" Maintainer)"
    echo "Depends: $(tr ',' '\n' <<<"$gui_depends" | sed 's/^ *//' | grep -v '^zeroraz-cli ' |
        paste -sd, | sed 's/,/, /g')"
    echo "Description: both programs, as packaged up to $combined_version"
} >"$old/DEBIAN/control"
old_deb=$work/zeroraz_${combined_version}_$arch.deb
dpkg-deb --root-owner-group -b "$old" "$old_deb" >/dev/null

# A dpkg database of its own in $1, with the combined package installed and an installed
# stand-in for every other package the packages name, so that only their relations among
# themselves are tried. dpkg logs there too, not in the system's log.
stand_ins=$(relation_names "$(dpkg-deb -f "$gui_deb" Depends), $(dpkg-deb -f "$cli_deb" Depends),
    $gui_recommends" | grep -v '^zeroraz' | sort -u)
new_root() {
    local admin=$1/var/lib/dpkg
    mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
    : >"$admin/available"
    for name in $stand_ins; do
        printf 'Package: %s\nStatus: install ok installed\nMaintainer: none <none@localhost>\n' "$name"
        printf 'Architecture: %s\nVersion: 9999\nDescription: stand-in\n\n' "$arch"
        : >"$admin/info/$name.list"
    done >"$admin/status"
    in_root "$1" -i "$old_deb" >/dev/null
}
in_root() {
    local root=$1
    shift
    dpkg --root="$root" --log="$work/dpkg.log" --force-not-root "$@"
}
# The state and version of each of the packages present in $1, "zeroraz ii 2.0.0.0-2", one a
# line.
states() {
    dpkg-query --admindir="$1/var/lib/dpkg" -W -f='${Package} ${db:Status-Abbrev} ${Version}\n' \
        'zeroraz*' 2>/dev/null | sed -E 's/ +/ /g; s/ $//' | awk '$2 !~ /^.n/' | sort
}
owner() {
    dpkg-query --admindir="$1/var/lib/dpkg" -S "$2" 2>/dev/null | sed 's/:.*//'
}
both_new="zeroraz ii $debian_version
zeroraz-cli ii $debian_version"

probe=$work/probe
if ! new_root "$probe" >"$work/dpkg.out" 2>&1; then
    echo "note: dpkg cannot install into a root of its own here; the upgrade is not tried:" \
        "$(cat "$work/dpkg.out")"
else
    # The desktop: both new packages over the combined one, in either order (apt lets dpkg
    # deconfigure what a package breaks).
    for order in "$gui_deb $cli_deb" "$cli_deb $gui_deb"; do
        root=$work/desktop
        rm -rf "$root"
        new_root "$root"
        # shellcheck disable=SC2086 # two paths without blanks
        in_root "$root" --auto-deconfigure -i $order >"$work/dpkg.out" 2>&1 ||
            fail "dpkg -i $(basename "${order%% *}") first over the combined package: $(cat "$work/dpkg.out")"
        [[ $(states "$root") == "$both_new" ]] ||
            fail "after the upgrade ($(basename "${order%% *}") first): $(states "$root")"
        [[ $(owner "$root" /usr/bin/zeroraz-cli) == zeroraz-cli &&
            $(owner "$root" /usr/bin/zeroraz) == zeroraz ]] ||
            fail "after the upgrade the programs belong to: $(owner "$root" /usr/bin/zeroraz-cli), $(owner "$root" /usr/bin/zeroraz)"
        for relative in "${cli_files[@]}" "${gui_files[@]}"; do
            [[ -f $root/$relative ]] || fail "after the upgrade $relative is missing"
        done
    done
    # Both removed and purged leave nothing behind.
    in_root "$root" -P zeroraz zeroraz-cli >"$work/dpkg.out" 2>&1 ||
        fail "dpkg -P zeroraz zeroraz-cli: $(cat "$work/dpkg.out")"
    left=""
    [[ ! -d $root/usr ]] || left=$(find "$root/usr" ! -type d)
    [[ -z $left ]] || fail "purging both packages left: $left"

    # The server: zeroraz-cli alone. Over the combined package dpkg refuses it (Breaks) until
    # that package may go; then zeroraz-cli takes its files (Replaces) and keeps them when
    # the combined package is removed, as apt does.
    root=$work/server
    new_root "$root"
    if in_root "$root" -i "$cli_deb" >"$work/dpkg.out" 2>&1; then
        fail "zeroraz-cli installed beside the combined zeroraz, which it breaks"
    fi
    [[ $(states "$root") == "zeroraz ii $combined_version" ]] ||
        fail "a refused zeroraz-cli changed the combined package: $(states "$root")"
    # dpkg leaves the deconfigured package half configured, and says so in its exit status.
    in_root "$root" --auto-deconfigure -i "$cli_deb" >"$work/dpkg.out" 2>&1 || true
    [[ $(states "$root" | tr '\n' ' ') == "zeroraz i"[!i]" $combined_version zeroraz-cli ii $debian_version " ]] ||
        fail "zeroraz-cli over the combined zeroraz: $(states "$root"): $(cat "$work/dpkg.out")"
    in_root "$root" -r zeroraz >"$work/dpkg.out" 2>&1 ||
        fail "dpkg -r zeroraz after zeroraz-cli: $(cat "$work/dpkg.out")"
    [[ $(states "$root") == "zeroraz-cli ii $debian_version" ]] ||
        fail "after zeroraz-cli alone over the combined package: $(states "$root")"
    for relative in "${cli_files[@]}"; do
        [[ -f $root/$relative ]] || fail "zeroraz-cli alone: $relative is missing"
    done
    [[ $(owner "$root" /usr/bin/zeroraz-cli) == zeroraz-cli ]] ||
        fail "zeroraz-cli alone: /usr/bin/zeroraz-cli belongs to $(owner "$root" /usr/bin/zeroraz-cli)"
    [[ ! -e $root/usr/bin/zeroraz ]] || fail "zeroraz-cli alone: the window program is still there"

    # The window program alone is refused: it needs zeroraz-cli of its version.
    root=$work/window
    new_root "$root"
    if in_root "$root" -i "$gui_deb" >"$work/dpkg.out" 2>&1; then
        fail "zeroraz configured without zeroraz-cli"
    fi
    grep -qF "zeroraz depends on zeroraz-cli (= $debian_version)" "$work/dpkg.out" ||
        fail "zeroraz without zeroraz-cli: $(cat "$work/dpkg.out")"

    # What apt makes of the README's lines over the combined package, with the same stand-ins
    # and no package source but the files given.
    if command -v apt-get >/dev/null; then
        apt=$work/apt
        mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
        apt_plan() {
            apt-get -s -q -o Dir::State::status="$1/var/lib/dpkg/status" \
                -o Dir::State::lists="$apt/lists" -o Dir::State::extended_states="$apt/states" \
                -o Dir::Cache="$apt/cache" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
                -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt/parts" \
                -o Dir::Etc::preferencesparts="$apt/parts" -o Debug::NoLocking=1 \
                install "${@:2}" 2>&1 | grep -E '^(Inst|Remv|Conf|E:)' || true
        }
        root=$work/apt-root
        new_root "$root"
        plan=$(apt_plan "$root" "$gui_deb" "$cli_deb")
        [[ $plan == *"Inst zeroraz [$combined_version] ($debian_version "* &&
            $plan == *"Inst zeroraz-cli ($debian_version "* && $plan != *Remv* && $plan != *E:* ]] ||
            fail "apt install of both packages over the combined one: $plan"
        plan=$(apt_plan "$root" "$cli_deb")
        [[ $plan == *"Remv zeroraz [$combined_version]"* &&
            $plan == *"Inst zeroraz-cli ($debian_version "* && $plan != *E:* ]] ||
            fail "apt install of zeroraz-cli alone over the combined package: $plan"
    else
        echo "note: apt-get is not installed; apt's plan is not tried"
    fi
fi

echo "PASSED"

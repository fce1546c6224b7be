#!/usr/bin/env bash
# Generates locales the tests run under, unless the machine has them: by default zh_CN.GB2312,
# the one the end-to-end tests run the window under; the Windows build's tests need zh_CN.UTF-8,
# under which Wine's ANSI code page is 936 (scripts/install-deps.sh --windows asks for it). Each
# is listed in /etc/locale.gen, so a later locale-gen keeps it. Uses sudo when not root.
#   install-test-locale.sh [LOCALE...]      a LOCALE is a name and its charset: zh_CN.UTF-8
set -euo pipefail

locales=("$@")
((${#locales[@]} > 0)) || locales=(zh_CN.GB2312)
missing=()
for name in "${locales[@]}"; do
    if [[ $name != *.* ]]; then
        echo "usage: $0 [LOCALE...], each with its charset (zh_CN.UTF-8)" >&2
        exit 2
    fi
    # locale -a spells zh_CN.UTF-8 as zh_CN.utf8.
    charset=${name#*.}
    locale -a 2>/dev/null | grep -qix "${name%%.*}\.${charset//-/}" || missing+=("$name")
done
((${#missing[@]} == 0)) && exit 0

command -v locale-gen >/dev/null || {
    echo "locale-gen is missing (Debian's locales package; scripts/install-deps.sh installs it)" >&2
    exit 1
}
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi
for name in "${missing[@]}"; do
    echo "Generating the locale $name"
    grep -qx "$name ${name#*.}" /etc/locale.gen 2>/dev/null ||
        echo "$name ${name#*.}" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
done
"${as_root[@]}" locale-gen >/dev/null

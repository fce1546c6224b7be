#!/usr/bin/env bash
# Generates the locale the end-to-end tests run the window under, zh_CN.GB2312, unless the
# machine has it. It is listed in /etc/locale.gen, so a later locale-gen keeps it. Uses sudo
# when not root.
set -euo pipefail

locale -a 2>/dev/null | grep -qix 'zh_CN\.gb2312' && exit 0
command -v locale-gen >/dev/null || {
    echo "locale-gen is missing (Debian's locales package; scripts/install-deps.sh installs it)" >&2
    exit 1
}
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi
echo "Generating the locale zh_CN.GB2312"
grep -qx 'zh_CN.GB2312 GB2312' /etc/locale.gen 2>/dev/null ||
    echo 'zh_CN.GB2312 GB2312' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
"${as_root[@]}" locale-gen >/dev/null

#!/usr/bin/env python3
"""Checks the portable zip: exactly the two programs and the readme, at its top, and the
programs run from wherever the zip is unpacked.

    check_zip.py WINE_RUN ZIP VERSION ICON.ico

WINE_RUN is the build's wine-run (cmake/wine-run.sh.in). The programs, once unpacked, carry
the program icon and VERSION (check_resources.py), and zeroraz-cli.exe --version says VERSION.
"""

import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resources  # noqa: E402

PRODUCT = "Zeroraz网页批量修改器"
CONTENT = ["readme.txt", "zeroraz-cli.exe", "zeroraz.exe"]


def Faults(wineRun, archive, version, icon):
    with zipfile.ZipFile(archive) as opened:
        names = sorted(opened.namelist())
        if names != CONTENT:
            return [f"holds {names}, not {CONTENT}"]
        faults = []
        with tempfile.TemporaryDirectory(prefix="zeroraz-zip-") as folder:
            opened.extractall(folder)
            for program in ["zeroraz.exe", "zeroraz-cli.exe"]:
                faults += [f"{program}: {fault}" for fault in check_resources.Faults(
                    os.path.join(folder, program), version, icon, PRODUCT)]
            done = subprocess.run([wineRun, os.path.join(folder, "zeroraz-cli.exe"), "--version"],
                                  capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
            shown = done.stdout.decode(errors="replace")
            if done.returncode != 0 or version not in shown:
                faults.append(f"zeroraz-cli.exe --version ended with {done.returncode} and said "
                              f"{shown!r}")
            with open(os.path.join(folder, "readme.txt"), "rb") as file:
                readme = file.read()
            if not readme.startswith(b"\xef\xbb\xbf") or version.encode() not in readme:
                faults.append("readme.txt is not UTF-8 with a byte order mark naming the version")
        return faults


def main():
    wineRun, archive, version, icon = sys.argv[1:5]
    faults = Faults(wineRun, archive, version, icon)
    for fault in faults:
        print(f"{archive}: {fault}", file=sys.stderr)
    if not faults:
        print(f"{archive}: {', '.join(CONTENT)}; version {version}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

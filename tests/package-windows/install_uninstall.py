#!/usr/bin/env python3
"""The Windows setup program installed and uninstalled silently under Wine.

    install_uninstall.py WINE WINESERVER SETUP.exe VERSION ICON.ico

Everything happens in a Wine prefix of the test's own, made fresh in a temporary folder, with a
wineserver of its own that ends with the test: neither the user's Wine nor the build's test
prefix is touched. Three rounds of "setup.exe /S", then the uninstaller that Add/Remove
programs names, with /S:

1. The user has no PATH of his own: the installer makes one that names the program folder;
   zeroraz-cli runs from a fresh console through it and makes a journal; the user's settings
   are there too. The uninstaller deletes the PATH again and leaves the settings and the
   journal where they were.
2. The user's PATH is long (longer than NSIS's own strings, 1024 characters), of type
   REG_EXPAND_SZ, with %VARIABLES%, Chinese and an empty entry: the folder is added at its end,
   and uninstalling leaves the PATH byte for byte as it was.
3. Installed elsewhere (/D=) into a folder that the user's PATH names already, in other
   letters' case: the installer does not add it twice, and the uninstaller, which did not put
   it there, leaves it. The folder lies in one of the user's that holds other programs.

Installing again over an installation (rounds 1 and 3) goes into its folder and adds nothing
to the PATH.

Each round checks the files, the Start menu entry, Add/Remove programs and the programs'
version and icon once installed, and after uninstalling that nothing of the program is left:
no folder, shortcut or Add/Remove programs entry, and no file in the whole prefix that was not
there before but the uninstaller's own copy in the temporary folder, which Windows is told to
delete at the next restart.
"""

import codecs
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resources  # noqa: E402

PRODUCT = "Zeroraz网页批量修改器"
UNINSTALL_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zeroraz"
ENVIRONMENT_KEY = r"HKEY_CURRENT_USER\Environment"
DEFAULT_FOLDER = r"C:\Program Files\Zeroraz"
INSTALLED = ["zeroraz.exe", "zeroraz-cli.exe", "readme.txt", "uninstall.exe"]
REG_SZ = "REG_SZ"
REG_EXPAND_SZ = "REG_EXPAND_SZ"
REG_MULTI_SZ = "REG_MULTI_SZ"
SESSION_MANAGER_KEY = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager"


class EFailed(Exception):
    pass


def Check(condition, message):
    if not condition:
        raise EFailed(message)


class TWine:
    """A fresh Wine prefix and the programs run in it."""

    def __init__(self, wine, wineserver, work):
        self.FWine = wine
        self.FWineServer = wineserver
        self.FWork = work
        self.Prefix = os.path.join(work, "prefix")
        home = os.path.join(work, "home")
        os.makedirs(home)
        self.FEnvironment = dict(os.environ)
        self.FEnvironment.update({
            "WINEPREFIX": self.Prefix,
            "HOME": home,
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer, no menu entries or file types in the desktop.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=",
        })
        # Whatever DISPLAY the test was given, the silent setup needs none.
        self.FEnvironment.pop("DISPLAY", None)
        self.FEnvironment.pop("WAYLAND_DISPLAY", None)

    def Make(self):
        self.Run(["wineboot", "--init"], timeout=600)
        subprocess.run([self.FWineServer, "-w"], env=self.FEnvironment, check=True, timeout=600)
        # A server that stays until Stop, so that each program starts at once, and Wine's
        # services, which start with the first program and would otherwise start with a
        # program of the test.
        subprocess.run([self.FWineServer, "-p"], env=self.FEnvironment, check=True)
        self.Run(["cmd", "/c", "exit"])

    def Stop(self):
        subprocess.run([self.FWineServer, "-k"], env=self.FEnvironment, stderr=subprocess.DEVNULL)

    def Run(self, arguments, timeout=120, check=True):
        """The program's status and output (standard output and error together). The output
        goes through a file: a program that a Windows program starts (Wine's services, the
        uninstaller's copy of itself) keeps what it inherits, and a pipe would stay open."""
        with tempfile.TemporaryFile(dir=self.FWork) as output:
            done = subprocess.run([self.FWine] + arguments, env=self.FEnvironment,
                                  timeout=timeout, stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.STDOUT)
            output.seek(0)
            shown = output.read()
        if check and done.returncode != 0:
            raise EFailed(f"wine {' '.join(arguments)} ended with status {done.returncode}:\n"
                          + shown.decode(errors="replace"))
        return done.returncode, shown

    def UnixPath(self, windowsPath):
        Check(windowsPath[1:3] == ":\\", f"{windowsPath!r} is not a path on a drive")
        drive = os.path.join(self.Prefix, "dosdevices", windowsPath[0].lower() + ":")
        return os.path.join(os.path.realpath(drive), *windowsPath[3:].split("\\"))

    def Variable(self, name):
        """A variable as a program started now sees it."""
        shown = self.Run(["cmd", "/c", f"echo %{name}%"])[1].decode().strip()
        Check(shown and shown != f"%{name}%", f"{name} is not set in the prefix")
        return shown

    # The registry, through .reg files: exactly what a value holds, type and all.

    def ImportValue(self, key, name, kind, text):
        if kind is None:
            value = "-"
        elif kind == REG_SZ:
            value = '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
        else:
            data = (text + "\0").encode("utf-16-le")
            value = "hex(2):" + ",".join(f"{byte:02x}" for byte in data)
        content = f'Windows Registry Editor Version 5.00\r\n\r\n[{key}]\r\n"{name}"={value}\r\n'
        path = os.path.join(self.FWork, "import.reg")
        with open(path, "wb") as file:
            file.write(codecs.BOM_UTF16_LE + content.encode("utf-16-le"))
        self.Run(["reg", "import", WindowsPath(path)])

    def Values(self, key):
        """Every value of key as {lower-case name: (type, text)}; None when there is no key."""
        path = os.path.join(self.FWork, "export.reg")
        if os.path.exists(path):
            os.remove(path)
        if self.Run(["reg", "export", key, WindowsPath(path), "/y"], check=False)[0] != 0:
            return None
        with open(path, "rb") as file:
            text = file.read().decode("utf-16")
        return ParseExport(text)


def WindowsPath(unixPath):
    """unixPath as Wine names it on its drive Z:."""
    return "Z:" + os.path.abspath(unixPath).replace("/", "\\")


def ParseExport(text):
    """The values of the first key of an exported .reg file (its subkeys follow it)."""
    # A long value goes on over several lines, each but the last ending in a backslash.
    lines = []
    for line in text.replace("\r\n", "\n").split("\n"):
        if lines and lines[-1].endswith("\\") and not line.startswith(('"', "[", "@")):
            lines[-1] = lines[-1][:-1] + line.strip()
        else:
            lines.append(line)
    values = {}
    keys = 0
    for line in lines:
        keys += line.startswith("[")
        if keys > 1:
            break
        if not line.startswith('"'):
            continue
        name, end = QuotedText(line, 0)
        Check(line[end] == "=", f"cannot read the exported line {line!r}")
        data = line[end + 1 :]
        if data.startswith('"'):
            values[name.lower()] = (REG_SZ, QuotedText(data, 0)[0])
        elif data.startswith(("hex(2):", "hex(7):")):
            raw = bytes(int(byte, 16) for byte in data[7:].split(",") if byte)
            text = raw.decode("utf-16-le")
            if data.startswith("hex(2):"):
                values[name.lower()] = (REG_EXPAND_SZ, text.rstrip("\0"))
            else:
                values[name.lower()] = (REG_MULTI_SZ, [item for item in text.split("\0") if item])
        else:
            values[name.lower()] = ("other", data)
    return values


def QuotedText(line, start):
    """The text of the quoted string at line[start], and where it ends."""
    escapes = {"\\": "\\", '"': '"', "n": "\n", "r": "\r", "0": "\0"}
    text = []
    i = start + 1
    while line[i] != '"':
        if line[i] == "\\":
            i += 1
            text.append(escapes.get(line[i], line[i]))
        else:
            text.append(line[i])
        i += 1
    return "".join(text), i + 1


def UserPath(wine):
    return (wine.Values(ENVIRONMENT_KEY) or {}).get("path")


def Files(root):
    """Every file and folder below root, as paths relative to it."""
    found = set()
    for directory, folders, files in os.walk(root):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


def Shortcut(wine):
    programs = wine.UnixPath(wine.Variable("ProgramData")) + \
        "/Microsoft/Windows/Start Menu/Programs"
    return os.path.join(programs, PRODUCT + ".lnk")


def WaitFor(condition, fault, seconds=120):
    """Waits until condition() holds; fault() says what is wrong if it never does."""
    # The uninstaller copies itself into the temporary folder and goes on from there while the
    # program that was started ends at once.
    deadline = time.monotonic() + seconds
    while not condition():
        Check(time.monotonic() < deadline, f"{fault()} (after {seconds} seconds)")
        time.sleep(0.2)


def Install(wine, setup, version, icon, folder, again=False):
    """Installs into folder; again: over the installation there, without naming the folder."""
    named = folder != DEFAULT_FOLDER and not again
    arguments = [setup, "/S"] + ([f"/D={folder}"] if named else [])
    wine.Run(arguments)
    unixFolder = wine.UnixPath(folder)
    for name in INSTALLED:
        Check(os.path.isfile(os.path.join(unixFolder, name)), f"{folder}\\{name} is missing")
    for program in ["zeroraz.exe", "zeroraz-cli.exe"]:
        faults = check_resources.Faults(os.path.join(unixFolder, program), version, icon, PRODUCT)
        Check(not faults, f"{folder}\\{program}: " + "; ".join(faults))
    shortcut = Shortcut(wine)
    Check(os.path.isfile(shortcut), f"the Start menu entry {shortcut} is missing")
    with open(shortcut, "rb") as file:
        link = file.read()
    Check(b"zeroraz.exe" in link.lower() or "zeroraz.exe".encode("utf-16-le") in link.lower(),
          "the Start menu entry does not lead to zeroraz.exe")
    values = wine.Values(UNINSTALL_KEY)
    Check(values is not None, "Add/Remove programs has no entry")
    expected = {
        "displayname": PRODUCT,
        "displayversion": version,
        "installlocation": folder,
        "uninstallstring": f'"{folder}\\uninstall.exe"',
        "quietuninstallstring": f'"{folder}\\uninstall.exe" /S',
    }
    for name, wanted in expected.items():
        Check(values.get(name) == (REG_SZ, wanted),
              f"Add/Remove programs: {name} is {values.get(name)!r}, not {wanted!r}")


def Uninstall(wine, folder):
    command = wine.Values(UNINSTALL_KEY)["quietuninstallstring"][1]
    program = command[1 : command.index('"', 1)]
    wine.Run([program, "/S"])
    unixFolder = wine.UnixPath(folder)
    WaitFor(lambda: not os.path.exists(unixFolder), lambda: f"{folder} is still there")
    WaitFor(lambda: wine.Values(UNINSTALL_KEY) is None,
            lambda: "Add/Remove programs still has the entry")
    Check(not os.path.exists(Shortcut(wine)), "the Start menu entry is still there")


def Round(wine, setup, version, icon, folder, before, during, after, whileInstalled=None):
    """One install and uninstall with the user's PATH value before (type and text; None for
    no value), which is to be during once installed and after once uninstalled;
    whileInstalled(), if given, runs in between."""
    wine.ImportValue(ENVIRONMENT_KEY, "Path", *(before or (None, None)))
    Check(UserPath(wine) == before, f"the test could not set the user's PATH to {before!r}")
    filesBefore = Files(os.path.join(wine.Prefix, "drive_c"))
    Install(wine, setup, version, icon, folder)
    Check(UserPath(wine) == during,
          f"installed: the user's PATH is {UserPath(wine)!r}, not {during!r}")
    if whileInstalled is not None:
        whileInstalled()
        # What the user made meanwhile is his and stays.
        drive = os.path.join(wine.Prefix, "drive_c")
        programs = os.path.relpath(wine.UnixPath(folder), drive)
        filesBefore |= {path for path in Files(drive)
                        if path != programs and not path.startswith(programs + os.sep)}
    Uninstall(wine, folder)
    Check(UserPath(wine) == after,
          f"uninstalled: the user's PATH is {UserPath(wine)!r}, not {after!r}")
    # The uninstaller runs from a copy of itself in the temporary folder, which cannot delete
    # itself: it has Windows delete it, and its folder, at the next restart, as every NSIS
    # uninstaller does. Anything else left is the uninstaller's fault.
    drive = os.path.join(wine.Prefix, "drive_c")

    def LeftOver():
        pending = (wine.Values(SESSION_MANAGER_KEY) or {}).get("pendingfilerenameoperations")
        goes = set(pending[1]) if pending and pending[0] == REG_MULTI_SZ else set()
        return sorted(path for path in Files(drive) - filesBefore
                      if "\\??\\C:\\" + path.replace(os.sep, "\\") not in goes)

    WaitFor(lambda: not LeftOver(), lambda: "uninstalled, but left behind: " + ", ".join(LeftOver()),
            seconds=30)


def LongUserPath(programFolderLike):
    entries = [r"%USERPROFILE%\bin", r"C:\工具\中文 目录", "", r"%SystemRoot%\Tools"]
    # Beyond the 1024 characters of NSIS's own strings, as a developer's PATH often is.
    entries += [rf"C:\Tools\package-{n:03}\bin" for n in range(120)]
    entries.append(programFolderLike + r"\old")
    return ";".join(entries)


def UseInstalledProgram(wine, version):
    """zeroraz-cli from a fresh console through PATH, a batch that makes a journal, and the
    window's settings; what the user then has, as {path: content}."""
    shown = wine.Run(["cmd", "/c", "zeroraz-cli --version"])[1].decode()
    Check(version in shown, f"zeroraz-cli --version through PATH said {shown!r}")
    pages = wine.UnixPath(r"C:\pages")
    os.makedirs(pages, exist_ok=True)
    page = os.path.join(pages, "a.html")
    with open(page, "wb") as file:
        file.write(b"<p>old text</p>\r\n")
    wine.Run(["cmd", "/c", r"zeroraz-cli -p old new -f .html C:\pages"])
    with open(page, "rb") as file:
        Check(file.read() == b"<p>new text</p>\r\n", "the batch through PATH did nothing")
    settings = os.path.join(wine.UnixPath(wine.Variable("APPDATA")), "zeroraz.ini")
    with open(settings, "wb") as file:
        file.write("[Form1]\r\nEdit1=旧文字\r\n".encode("gb18030"))
    journal = os.path.join(wine.UnixPath(wine.Variable("LOCALAPPDATA")), "zeroraz")
    Check(os.path.isdir(journal) and os.listdir(journal), f"the batch left no journal in {journal}")
    kept = {}
    for path in [settings] + [os.path.join(journal, name) for name in os.listdir(journal)]:
        with open(path, "rb") as file:
            kept[path] = file.read()
    return kept


def Main():
    wine, wineserver, setup, version, icon = sys.argv[1:6]
    setup = WindowsPath(setup)
    work = tempfile.mkdtemp(prefix="zeroraz-setup-")
    machine = TWine(wine, wineserver, work)
    try:
        machine.Make()

        # 1. No PATH of the user's: made, and deleted again; the program used from a fresh
        # console through it, and what the user made with it kept. Installed again on top
        # meanwhile, which adds nothing to the PATH.
        kept = {}

        def UseAndInstallAgain():
            kept.update(UseInstalledProgram(machine, version))
            Install(machine, setup, version, icon, DEFAULT_FOLDER, again=True)
            Check(UserPath(machine) == (REG_SZ, DEFAULT_FOLDER),
                  f"installed again: the user's PATH is {UserPath(machine)!r}")

        Round(machine, setup, version, icon, DEFAULT_FOLDER, None, (REG_SZ, DEFAULT_FOLDER),
              None, UseAndInstallAgain)
        for path, content in kept.items():
            Check(os.path.isfile(path), f"uninstalling took the user's {path} away")
            with open(path, "rb") as file:
                Check(file.read() == content, f"uninstalling changed the user's {path}")

        # 2. A long PATH kept byte for byte. (Wine itself cuts a program's PATH at about 1024
        # characters, and its cmd stops at an empty entry: the program runs through PATH in
        # the first round.)
        old = LongUserPath(DEFAULT_FOLDER)
        Check(len(old) > 2048, "the long PATH is not long")
        Round(machine, setup, version, icon, DEFAULT_FOLDER, (REG_EXPAND_SZ, old),
              (REG_EXPAND_SZ, old + ";" + DEFAULT_FOLDER), (REG_EXPAND_SZ, old))

        # 3. A folder of one's own that the PATH names already: neither added nor taken away.
        # The folder is in one of the user's that holds other programs, which stay.
        other = os.path.join(machine.UnixPath(r"C:\软件"), "other", "other.exe")
        os.makedirs(os.path.dirname(other))
        with open(other, "wb") as file:
            file.write(b"MZ")
        # Installed again without naming the folder: into the same one.
        named = (REG_EXPAND_SZ, r"C:\Windows\Tools;c:\软件\ZERORAZ;D:\bin")
        folder = r"C:\软件\Zeroraz"

        def InstallAgain():
            Install(machine, setup, version, icon, folder, again=True)
            Check(not os.path.exists(machine.UnixPath(DEFAULT_FOLDER)),
                  f"installed again into {DEFAULT_FOLDER}, not {folder}")

        Round(machine, setup, version, icon, folder, named, named, named, InstallAgain)
        Check(os.path.isfile(other), "uninstalling took another program away")
    except (EFailed, subprocess.TimeoutExpired) as failure:
        print(f"install_uninstall: {failure}", file=sys.stderr)
        return 1
    finally:
        machine.Stop()
        shutil.rmtree(work, ignore_errors=True)
    print("installed and uninstalled three times")
    return 0


if __name__ == "__main__":
    sys.exit(Main())

#!/usr/bin/env python3
"""Checks the resources of a Windows program file as Explorer reads them.

    check_resources.py PROGRAM.exe VERSION [--icon ICON.ico] [--product NAME]

- The version resource (id 1): a fixed part whose file and product versions are VERSION
  (as "2.0.0.0"), and strings FileVersion and ProductVersion that say VERSION too, and
  ProductName NAME when given.
- With --icon: the icon group 1, whose first picture is icon ICON.ico's one picture, byte for
  byte (the program shows exactly the picture it was given).

Reads the file's own resource tree (no Windows, no Wine): a mistake in the build's resource
script or in windres's output shows here. Exit status 0 when all holds, 1 with the faults
listed otherwise.
"""

import argparse
import struct
import sys

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
FIXED_INFO_SIGNATURE = 0xFEEF04BD


class EFormat(Exception):
    pass


def Unpack(layout, data, offset):
    size = struct.calcsize(layout)
    if offset < 0 or offset + size > len(data):
        raise EFormat(f"the file ends inside a structure at {offset:#x}")
    return struct.unpack_from(layout, data, offset)


def Resources(data):
    """Every resource of the file, as {(type, name, language): bytes}; ids only, as ours are."""
    (magic,) = Unpack("<H", data, 0)
    if magic != 0x5A4D:
        raise EFormat("not a program file (no MZ header)")
    (peOffset,) = Unpack("<I", data, 0x3C)
    if data[peOffset : peOffset + 4] != b"PE\0\0":
        raise EFormat("no PE header")
    coff = peOffset + 4
    _, sectionCount, _, _, _, optionalSize, _ = Unpack("<HHIIIHH", data, coff)
    optional = coff + 20
    (optionalMagic,) = Unpack("<H", data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(optionalMagic, -1)
    if directories < optional:
        raise EFormat(f"unknown optional header {optionalMagic:#x}")
    resourceRva, resourceSize = Unpack("<II", data, directories + 2 * 8)
    if resourceRva == 0 or resourceSize == 0:
        return {}
    sections = []
    for i in range(sectionCount):
        at = optional + optionalSize + 40 * i
        _, virtualSize, virtualAddress, rawSize, rawPointer = Unpack("<8sIIII", data, at)
        sections.append((virtualAddress, max(virtualSize, rawSize), rawPointer))

    def FileOffset(rva):
        for virtualAddress, size, rawPointer in sections:
            if virtualAddress <= rva < virtualAddress + size:
                return rawPointer + rva - virtualAddress
        raise EFormat(f"address {rva:#x} lies in no section")

    base = FileOffset(resourceRva)
    found = {}

    def Walk(offset, path, depth):
        if depth > 3:
            raise EFormat("the resource tree is deeper than three levels")
        _, _, _, _, namedCount, idCount = Unpack("<IIHHHH", data, base + offset)
        for i in range(namedCount + idCount):
            name, target = Unpack("<II", data, base + offset + 16 + 8 * i)
            key = path + (("named", name & 0x7FFFFFFF) if name & 0x80000000 else name,)
            if target & 0x80000000:
                Walk(target & 0x7FFFFFFF, key, depth + 1)
            else:
                dataRva, size, _, _ = Unpack("<IIII", data, base + target)
                start = FileOffset(dataRva)
                found[key] = data[start : start + size]

    Walk(0, (), 1)
    return found


def First(resources, kind, name):
    """The resource kind/name in whichever language it is given (the first)."""
    for (foundKind, foundName, _), value in sorted(resources.items(), key=str):
        if foundKind == kind and foundName == name:
            return value
    return None


def VersionNodes(block, offset=0, end=None):
    """The nodes of a VS_VERSIONINFO block: (key, value bytes, value is text, children)."""
    end = len(block) if end is None else end
    nodes = []
    while offset + 6 <= end:
        length, valueLength, isText = Unpack("<HHH", block, offset)
        if length == 0:
            break
        keyEnd = offset + 6
        while keyEnd + 1 < len(block) and block[keyEnd : keyEnd + 2] != b"\0\0":
            keyEnd += 2
        key = block[offset + 6 : keyEnd].decode("utf-16-le")
        valueStart = (keyEnd + 2 + 3) & ~3
        valueBytes = valueLength * 2 if isText else valueLength
        value = block[valueStart : valueStart + valueBytes]
        childStart = (valueStart + valueBytes + 3) & ~3
        nodeEnd = offset + length
        children = VersionNodes(block, childStart, nodeEnd) if childStart < nodeEnd else []
        nodes.append((key, value, bool(isText), children))
        offset = (nodeEnd + 3) & ~3
    return nodes


def VersionFacts(block):
    """The fixed versions ("a.b.c.d" for file and product) and every string of the block."""
    nodes = VersionNodes(block)
    if not nodes or nodes[0][0] != "VS_VERSION_INFO":
        raise EFormat("the version resource is not a VS_VERSION_INFO block")
    _, fixed, _, children = nodes[0]
    signature, _, fileMs, fileLs, productMs, productLs = Unpack("<IIIIII", fixed, 0)
    if signature != FIXED_INFO_SIGNATURE:
        raise EFormat("the version resource has no fixed part")

    def Dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    strings = {}
    for key, _, _, tables in children:
        if key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return Dotted(fileMs, fileLs), Dotted(productMs, productLs), strings


def IconImage(ico):
    """The one picture of an icon file, as its bytes."""
    reserved, kind, count = Unpack("<HHH", ico, 0)
    if reserved != 0 or kind != 1 or count != 1:
        raise EFormat("the icon file does not hold exactly one icon")
    size, offset = Unpack("<II", ico, 6 + 8)
    return ico[offset : offset + size]


def Faults(program, version, icon, product):
    with open(program, "rb") as file:
        resources = Resources(file.read())
    faults = []
    block = First(resources, RT_VERSION, 1)
    if block is None:
        faults.append("no version resource with id 1")
    else:
        fileVersion, productVersion, strings = VersionFacts(block)
        expected = {
            "the fixed file version": (fileVersion, version),
            "the fixed product version": (productVersion, version),
            "FileVersion": (strings.get("FileVersion"), version),
            "ProductVersion": (strings.get("ProductVersion"), version),
        }
        if product is not None:
            expected["ProductName"] = (strings.get("ProductName"), product)
        for what, (found, wanted) in expected.items():
            if found != wanted:
                faults.append(f"{what} is {found!r}, not {wanted!r}")
    if icon is not None:
        group = First(resources, RT_GROUP_ICON, 1)
        if group is None:
            faults.append("no icon group with id 1")
        else:
            _, _, count = Unpack("<HHH", group, 0)
            if count < 1:
                faults.append("icon group 1 is empty")
            else:
                width, height, colours, _, _, bits, _, iconId = Unpack("<BBBBHHIH", group, 6)
                if (width, height, colours, bits) != (32, 32, 16, 4):
                    faults.append(
                        f"icon group 1 begins with a {width} x {height} picture of {colours} "
                        f"colours at {bits} bits, not 32 x 32 in 16 colours")
                with open(icon, "rb") as file:
                    wanted = IconImage(file.read())
                if First(resources, RT_ICON, iconId) != wanted:
                    faults.append(f"icon {iconId} is not the picture of {icon}")
    return faults


def main():
    parser = argparse.ArgumentParser(description="Checks a Windows program's version and icon.")
    parser.add_argument("program")
    parser.add_argument("version")
    parser.add_argument("--icon")
    parser.add_argument("--product")
    arguments = parser.parse_args()
    try:
        faults = Faults(arguments.program, arguments.version, arguments.icon, arguments.product)
    except (OSError, EFormat) as failure:
        faults = [str(failure)]
    for fault in faults:
        print(f"{arguments.program}: {fault}", file=sys.stderr)
    if not faults:
        print(f"{arguments.program}: version {arguments.version}" +
              (", the program icon" if arguments.icon else ""))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

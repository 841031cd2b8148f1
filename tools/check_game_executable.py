#!/usr/bin/env python3
"""Checks the game executable before the build embeds it: installation writes it over the game's
own program, so it must be a 32-bit Windows GUI program.

    check_game_executable.py FILE

Exits 0 when FILE has an MZ header, a PE header for i386 and a PE32 optional header, is an
executable and not a DLL, asks for the GUI subsystem and holds every byte its section table
lists. Otherwise prints one line saying what FILE is instead and exits 1. Standard library only.
"""

import mmap
import os
import struct
import sys

MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_DLL = 0x2000
SUBSYSTEM_GUI = 2

OTHER_MACHINES = {
    0x8664: "a 64-bit program (x86-64)",
    0xAA64: "a 64-bit ARM program",
    0x01C0: "an ARM program",
    0x01C4: "an ARM program",
    0x0200: "an Itanium program",
}
OTHER_SUBSYSTEMS = {
    1: "a driver (native subsystem), not a program",
    3: "a console program, not a GUI one",
    9: "a Windows CE program",
    10: "an EFI application",
    11: "an EFI driver",
    12: "an EFI driver",
    13: "an EFI ROM image",
    14: "an Xbox program",
    16: "a boot application",
}
# Files a group could pick up by mistake, known by their first bytes.
OTHER_FILES = [
    (b"XP3\r\n \n\x1a\x8bg\x01", "an XP3 archive"),
    (b"\x7fELF", "a Linux program (ELF)"),
    (b"PK\x03\x04", "a ZIP archive"),
    (b"Rar!\x1a\x07", "a RAR archive"),
    (b"7z\xbc\xaf\x27\x1c", "a 7-Zip archive"),
    (b"\xcf\xfa\xed\xfe", "a macOS program (Mach-O)"),
]


def not_a_program(data):
    for signature, what in OTHER_FILES:
        if data[:len(signature)] == signature:
            return what
    head = data[:4096]
    try:
        head.decode("utf-8")
        looks_like_text = b"\0" not in head
    except UnicodeDecodeError:
        # The head may end inside a character; GBK and other legacy texts end up here too.
        looks_like_text = b"\0" not in head and all(b >= 0x09 for b in head[:512])
    return "a text file" if looks_like_text else "no MZ header"


def describe(data):
    """None for a 32-bit Windows GUI program, else what the file is instead. `data` is the
    file's bytes or a map of them."""
    if not data:
        return "an empty file"
    if data[:2] != b"MZ":
        return "not a Windows program: " + not_a_program(data)
    if len(data) < 0x40:
        return "cut off inside its DOS header (%d bytes)" % len(data)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    signature = data[pe:pe + 4]
    if signature[:2] == b"NE":
        return "a 16-bit Windows program (NE), not a 32-bit one"
    if signature[:2] in (b"LE", b"LX"):
        return "a DOS extender or OS/2 program (%s), not a Windows one" % signature[:2].decode()
    if signature != b"PE\0\0":
        return "a DOS program, not a Windows one (no PE header)"
    if len(data) < pe + 24:
        return "cut off inside its PE header"
    machine, sections, _, _, _, optional_size, characteristics = struct.unpack_from(
        "<HHIIIHH", data, pe + 4)
    if machine != MACHINE_I386:
        return OTHER_MACHINES.get(machine, "a program for machine 0x%04x, not i386" % machine)
    optional = pe + 24
    if optional_size < 70 or len(data) < optional + 70:
        return "cut off inside its optional header"
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic != PE32_MAGIC:
        return "not a PE32 image (optional header magic 0x%x)" % magic
    if characteristics & IMAGE_FILE_DLL:
        return "a DLL, not a program"
    if not characteristics & IMAGE_FILE_EXECUTABLE_IMAGE:
        return "not marked executable (an object file or an unfinished link)"
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]
    if subsystem != SUBSYSTEM_GUI:
        return OTHER_SUBSYSTEMS.get(subsystem, "a program for subsystem %d, not GUI" % subsystem)
    table = optional + optional_size
    if len(data) < table + 40 * sections:
        return "cut off inside its section table"
    # Each section's size and place in the file.
    ends = [sum(struct.unpack_from("<II", data, table + 40 * i + 16)) for i in range(sections)]
    needed = max(ends, default=0)
    if needed > len(data):
        return "cut off: its sections need %d bytes, the file has %d" % (needed, len(data))
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_game_executable.py FILE")
    path = sys.argv[1]
    try:
        with open(path, "rb") as f:
            # Mapped, so that a large program is not read whole for its headers.
            if os.fstat(f.fileno()).st_size == 0:
                what = describe(b"")
            else:
                with mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
                    what = describe(data)
    except OSError as error:
        sys.exit("%s: cannot read: %s" % (path, error.strerror))
    if what:
        print("%s: %s; the game executable must be a 32-bit Windows GUI program (PE32, i386, "
              "not a DLL)" % (path, what), file=sys.stderr)
        return 1
    print("%s: ok, a 32-bit Windows GUI program" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main())

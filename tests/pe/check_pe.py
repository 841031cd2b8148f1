#!/usr/bin/env python3
"""Static check of a release: its PE header and layout, imports, resources and release section.

Usage: check_pe.py EXE ARCH DEFAULTS_JSON [RELEASE_JSON]   (ARCH: i386 or amd64)
The release is the one RELEASE_JSON describes over the defaults (this game's release file), or the
defaults alone. Prints one line per check and exits 1 when any fails.

Every imported function must be on the reviewed list beside this script (reviewed_imports.txt):
each is there because it exists on Windows 7 SP1, the oldest system the program runs on. A new
import fails the check until it has been looked at and added on purpose.
"""
import json
import os
import struct
import sys

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "msvcrt.dll",
               "advapi32.dll"}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_7 = (6, 1)
REVIEWED_IMPORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reviewed_imports.txt")


def reviewed_imports():
    """{dll: {function}} from the reviewed list: "dll function" lines, "#" comments."""
    reviewed = {}
    for line in open(REVIEWED_IMPORTS, encoding="utf-8"):
        line = line.split("#", 1)[0].split()
        if line:
            dll, function = line
            reviewed.setdefault(dll.lower(), set()).add(function)
    return reviewed


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, self.symbol_table, self.symbols, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", data, optional + 32)
        self.image_size, self.headers_size, self.checksum = struct.unpack_from("<III", data,
                                                                               optional + 56)
        self.checksum_at = optional + 64
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        self.table = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags = struct.unpack_from("<I", data, table + 40 * i + 36)[0]
            self.sections.append((vaddr, max(vsize, rsize), raddr))
            self.table.append((name.rstrip(b"\0").decode(), vsize, vaddr, rsize, raddr, flags))

    def offset(self, rva):
        for vaddr, size, raddr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raddr
        raise ValueError("RVA %#x outside every section" % rva)

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        """{dll name: [function names, or "ordinal:N"]}"""
        rva, _ = self.directories[1]
        at, found = self.offset(rva), {}
        thunk_size, ordinal_flag = (4, 1 << 31) if self.magic == 0x10B else (8, 1 << 63)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if entry == (0, 0, 0, 0, 0):
                return found
            functions = found.setdefault(self.c_string(entry[3]), [])
            thunk = self.offset(entry[0] or entry[4])
            while True:
                value = int.from_bytes(self.data[thunk:thunk + thunk_size], "little")
                if value == 0:
                    break
                functions.append("ordinal:%d" % (value & 0xFFFF) if value & ordinal_flag
                                 else self.c_string(value + 2))
                thunk += thunk_size
            at += 20

    def resources(self):
        """{(type, name, language): bytes}; names are ints or strings."""
        base_rva, _ = self.directories[2]
        base = self.offset(base_rva)
        found = {}

        def entries(at):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                if key & 0x80000000:
                    name_at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, name_at)[0]
                    key = self.data[name_at + 2:name_at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        for type_key, type_target in entries(base):
            for name_key, name_target in entries(base + (type_target & 0x7FFFFFFF)):
                for lang, leaf in entries(base + (name_target & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(rva)
                    found[(type_key, name_key, lang)] = self.data[at:at + size]
        return found


def version_strings(block):
    """The string table and its key/value pairs, in order, from a VS_VERSIONINFO block."""
    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        children_at = (value_at + value_size + 3) & ~3
        return key, block[value_at:value_at + value_size], children_at, at + length

    def children(start, end):
        at = start
        while at < end:
            key, value, first, after = node(at)
            yield key, value, first, after
            at = (after + 3) & ~3

    _, fixed, first, end = node(0)
    tables = {}
    for key, _, kid, kid_end in children(first, end):
        if key == "StringFileInfo":
            for table, _, s, s_end in children(kid, kid_end):
                tables[table] = [(k, v.decode("utf-16-le").rstrip("\0"))
                                 for k, v, _, _ in children(s, s_end)]
        if key == "VarFileInfo":
            for _, value, _, _ in children(kid, kid_end):
                tables["Translation"] = struct.unpack("<HH", value[:4])
    return fixed, tables


def release_of(defaults_path, release_path):
    """The release's values: the defaults, each key the release file gives replacing its value
    (the version key by key); file paths made absolute against their own file's folder."""
    def read(path):
        values = json.load(open(path, encoding="utf-8"))
        folder = os.path.dirname(os.path.abspath(path))
        for key in ("archive", "game_executable", "picture", "icon"):
            if key in values:
                values[key] = os.path.join(folder, values[key])
        return values
    values = read(defaults_path)
    if release_path:
        given = read(release_path)
        version = dict(values["version"], **given.pop("version", {}))
        values.update(given, version=version)
    return values


def icon_images(ico):
    count = struct.unpack_from("<H", ico, 4)[0]
    images = []
    for i in range(count):
        _, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        images.append((ico[6 + 16 * i:6 + 16 * i + 12], ico[offset:offset + size]))
    return images


def main():
    exe_path, arch, defaults_path = sys.argv[1:4]
    release = release_of(defaults_path, sys.argv[4] if len(sys.argv) > 4 else None)
    data = open(exe_path, "rb").read()
    pe = Pe(data)
    ico = open(release["icon"], "rb").read()
    failures = 0

    def check(condition, what):
        nonlocal failures
        print(("ok   " if condition else "FAIL ") + what)
        failures += not condition

    machine, magic = (0x14C, 0x10B) if arch == "i386" else (0x8664, 0x20B)
    check(pe.machine == machine, "machine %#x, %#x expected" % (pe.machine, machine))
    check(pe.magic == magic, "optional header magic %#x, %#x expected" % (pe.magic, magic))
    if arch == "i386":
        check(pe.symbol_table == 0 and pe.symbols == 0, "stripped: no symbol table")
    check(pe.subsystem == 2, "subsystem %d, 2 (Windows GUI) expected" % pe.subsystem)
    check(pe.os_version <= WINDOWS_7 and pe.subsystem_version <= WINDOWS_7,
          "runs on Windows 7 (6.1): operating system %d.%d, subsystem %d.%d"
          % (pe.os_version + pe.subsystem_version))
    check(pe.dll_characteristics & 0x140 == 0x140,
          "DYNAMIC_BASE and NX_COMPAT: DllCharacteristics %#x" % pe.dll_characteristics)

    # The layout the loader maps: every section aligned in the file and in memory, back to back,
    # the image size covering the last, the file ending with it, and the checksum right.
    aligned = all(raddr % pe.file_alignment == 0 and rsize % pe.file_alignment == 0 and
                  vaddr % pe.section_alignment == 0
                  for _, _, vaddr, rsize, raddr, _ in pe.table)
    check(aligned, "sections aligned: %d in the file, %d in memory"
          % (pe.file_alignment, pe.section_alignment))
    expected_address = pe.headers_size + (-pe.headers_size % pe.section_alignment)
    contiguous = True
    for _, vsize, vaddr, _, _, _ in pe.table:
        contiguous &= vaddr == expected_address
        expected_address = vaddr + vsize + (-(vaddr + vsize) % pe.section_alignment)
    check(contiguous and pe.image_size == expected_address,
          "sections back to back in memory, SizeOfImage %#x covering the last" % pe.image_size)
    last = max(pe.table, key=lambda section: section[4])
    check(last[4] + last[3] == len(data), "the file ends with its last section")
    total = sum(memoryview(data[:pe.checksum_at] + b"\0" * 4 + data[pe.checksum_at + 4:] +
                           b"\0" * (len(data) % 2)).cast("H"))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    check(pe.checksum == total + len(data), "checksum %#x, %#x computed"
          % (pe.checksum, total + len(data)))
    names = [section[0] for section in pe.table]
    check(names[-3:] == [".rsrc", ".reloc", ".release"] and
          pe.table[-1][5] == 0x40000040,
          "resources, relocations and the release section last, the release read-only: %s"
          % names)
    archive = os.path.getsize(release["archive"])
    game = os.path.getsize(release["game_executable"])
    check(pe.table[-1][1] > archive + game, "the release section holds both payloads: %d bytes"
          % pe.table[-1][1])

    imports = {dll.lower(): functions for dll, functions in pe.imports().items()}
    check(set(imports) <= SYSTEM_DLLS, "imports only system DLLs: %s" % ", ".join(imports))
    reviewed = reviewed_imports()
    unreviewed = sorted("%s %s" % (dll, function) for dll, functions in imports.items()
                        for function in functions if function not in reviewed.get(dll, ()))
    check(not unreviewed, "%d imported functions, all on the reviewed list; not on it: %s"
          % (sum(map(len, imports.values())), ", ".join(unreviewed) or "none"))

    resources = pe.resources()
    groups = [key for key in resources if key[0] == RT_GROUP_ICON]
    check([(g[1], g[2]) for g in groups] == [("DEFAULT_ICON", 0)],
          "one icon group DEFAULT_ICON, language neutral: %s" % groups)
    if groups:
        group = resources[groups[0]]
        count = struct.unpack_from("<H", group, 4)[0]
        expected = icon_images(ico)
        same = count == len(expected)
        for i in range(min(count, len(expected))):
            entry = group[6 + 14 * i:6 + 14 * i + 14]
            image_id = struct.unpack_from("<H", entry, 12)[0]
            images = [v for k, v in resources.items() if k[0] == RT_ICON and k[1] == image_id]
            same &= entry[:12] == expected[i][0] and images == [expected[i][1]]
        check(same, "the icon group holds the icon file's %d images byte for byte, in order"
              % len(expected))

    versions = [key for key in resources if key[0] == RT_VERSION]
    check([v[2] for v in versions] == [0x0804], "one version resource in 0x0804: %s" % versions)
    if versions:
        fixed, tables = version_strings(resources[versions[0]])
        signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_, type_ = \
            struct.unpack_from("<10I", fixed)
        version = release["version"]
        numbers = [int(n) for n in version["version"].split(".")]
        packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
        check(signature == 0xFEEF04BD and (file_ms, file_ls) == packed and
              (product_ms, product_ls) == packed and flags == 0 and os_ == 4 and type_ == 1,
              "fixed part: versions %s, no flags, 32-bit Windows, application"
              % version["version"])
        check(list(tables) == ["080404B0", "Translation"], "string table 080404B0: %s"
              % list(tables))
        values = dict(tables.get("080404B0", []))
        expected = {"CompanyName": version["company"], "FileDescription": version["description"],
                    "FileVersion": version["version"], "LegalCopyright": version["copyright"],
                    "ProductName": version["product"], "ProductVersion": version["version"]}
        check(values == expected, "string values %s, %s expected" % (values, expected))
        check(tables.get("Translation") == (0x0804, 0x04B0),
              "translation %s, (0x804, 0x4b0) expected" % (tables.get("Translation"),))

    manifests = [v for k, v in resources.items() if k[0] == RT_MANIFEST]
    check(len(manifests) == 1 and b'requestedExecutionLevel level="asInvoker"' in manifests[0],
          "a manifest asking for asInvoker")
    other = sorted({k[0] for k in resources} - {RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST},
                   key=str)
    check(not other, "no other resource types: %s" % other)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

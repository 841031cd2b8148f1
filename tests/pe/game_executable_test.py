#!/usr/bin/env python3
"""The game-executable check passes 32-bit Windows GUI programs and says what anything else is.

Run from anywhere: python3 tests/pe/game_executable_test.py
The programs are made with the mingw-w64 compilers that scripts/bootstrap installs.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(ROOT, "tools", "check_game_executable.py")
SOURCE = b"#include <windows.h>\nint main(void) { return MessageBoxA(0, \"\", \"\", 0); }\n"


def check(path):
    run = subprocess.run([sys.executable, CHECKER, path], capture_output=True)
    return run.returncode, (run.stdout + run.stderr).decode("utf-8", "backslashreplace")


def pe_offset(data):
    return struct.unpack_from("<I", data, 0x3C)[0]


def put(offset_of, fmt, value):
    def change(data):
        struct.pack_into(fmt, data, offset_of(data), value)
    return change


class GameExecutableCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        source = os.path.join(cls.dir, "game.c")
        with open(source, "wb") as f:
            f.write(SOURCE)
        cls.programs = {}
        for name, compiler, options in [
                ("gui32", "i686-w64-mingw32-gcc-win32", ["-mwindows"]),
                ("console32", "i686-w64-mingw32-gcc-win32", ["-mconsole"]),
                ("gui64", "x86_64-w64-mingw32-gcc-win32", ["-mwindows"]),
                ("dll32", "i686-w64-mingw32-gcc-win32", ["-shared"])]:
            out = os.path.join(cls.dir, name + (".dll" if name.startswith("dll") else ".exe"))
            subprocess.run([compiler, "-s", *options, source, "-o", out], check=True)
            cls.programs[name] = out
        with open(cls.programs["gui32"], "rb") as f:
            cls.gui32 = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def changed(self, name, change):
        data = bytearray(self.gui32)
        change(data)
        return self.write(name, bytes(data))

    def test_passes_32_bit_gui_programs(self):
        padded = self.gui32 + bytes(100000)  # as the stand-in game is padded to size
        # A packed program (UPX) has a section with no bytes in the file.
        unpacked_first = self.changed("packed.exe", put(
            lambda d: pe_offset(d) + 24 + struct.unpack_from("<H", d, pe_offset(d) + 20)[0] + 16,
            "<I", 0))
        for path in (self.programs["gui32"], self.write("padded.exe", padded), unpacked_first):
            code, output = check(path)
            self.assertEqual(code, 0, output)
            self.assertIn("ok, a 32-bit Windows GUI program", output)

    def test_says_what_the_file_is_instead(self):
        gui32 = self.gui32
        cases = [
            ("64-bit program", self.programs["gui64"], "a 64-bit program (x86-64)"),
            ("DLL", self.programs["dll32"], "a DLL"),
            ("console program", self.programs["console32"], "a console program"),
            ("empty file", self.write("empty", b""), "an empty file"),
            ("text", self.write("notes.txt", "游戏程序在这里\r\n".encode("gbk")),
             "not a Windows program: a text file"),
            ("archive", self.write("patch.xp3", b"XP3\r\n \n\x1a\x8bg\x01" + bytes(64)),
             "not a Windows program: an XP3 archive"),
            ("Linux program", self.write("game", b"\x7fELF\x01\x01\x01" + bytes(64)),
             "not a Windows program: a Linux program (ELF)"),
            ("binary without MZ", self.write("blob", bytes(range(256)) * 4),
             "not a Windows program: no MZ header"),
            ("cut inside the DOS header", self.write("cut1.exe", gui32[:0x30]),
             "cut off inside its DOS header"),
            ("cut inside the sections", self.write("cut2.exe", gui32[:len(gui32) // 2]),
             "cut off: its sections need %d bytes, the file has %d"
             % (len(gui32), len(gui32) // 2)),
            ("DOS program", self.changed("dos.exe", put(pe_offset, "<2s", b"XX")),
             "a DOS program"),
            ("16-bit program", self.changed("win16.exe", put(pe_offset, "<4s", b"NE\x05\x0a")),
             "a 16-bit Windows program (NE)"),
            ("ARM64 program", self.changed("arm.exe", put(lambda d: pe_offset(d) + 4, "<H",
                                                          0xAA64)),
             "a 64-bit ARM program"),
            ("unlinked image", self.changed("obj.exe", put(lambda d: pe_offset(d) + 22, "<H",
                                                           0x0100)),
             "not marked executable"),
        ]
        for what, path, expected in cases:
            with self.subTest(what):
                code, output = check(path)
                self.assertEqual(code, 1, output)
                self.assertIn(path + ": " + expected, output)
                self.assertIn("must be a 32-bit Windows GUI program", output)
                self.assertEqual(output.count("\n"), 1, output)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The asset checker accepts the committed picture and icon and names each kind of damage.

Run from anywhere: python3 tests/assets/check_assets_test.py
The damaged JPEGs are re-encoded with ImageMagick's convert.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(ROOT, "tools", "check_assets.py")
JPEG = os.path.join(ROOT, "app", "background.jpg")
ICO = os.path.join(ROOT, "app", "program.ico")


def check(jpeg, ico):
    run = subprocess.run([sys.executable, CHECKER, jpeg, ico], capture_output=True)
    return run.returncode, run.stderr.decode("utf-8", "backslashreplace")


def convert(*options):
    def make(src, dst):
        subprocess.run(["convert", src, *options, dst], check=True)

    return make


def patch_ico(change):
    def make(src, dst):
        with open(src, "rb") as f:
            data = bytearray(f.read())
        change(data)
        with open(dst, "wb") as f:
            f.write(data)

    return make


def entry(n):
    """Byte range of directory entry n (1-based)."""
    start = 6 + 16 * (n - 1)
    return slice(start, start + 16)


def swap_entries(a, b):
    def change(data):
        data[entry(a)], data[entry(b)] = data[entry(b)], data[entry(a)]

    return change


def set_colour_count(n, count):
    def change(data):
        data[entry(n).start + 2] = count

    return change


def cut_last_image(data):
    last = entry(17).start
    _, offset = struct.unpack("<II", data[last + 8:last + 16])
    del data[offset + 100:]


# (what is damaged, which file, how to damage it, fault lines expected on stderr)
CASES = [
    ("progressive JPEG", "jpeg",
     convert("-interlace", "JPEG", "-sampling-factor", "1x1", "-quality", "92"),
     ["background.jpg: progressive JPEG, a baseline one is needed"]),
    ("4:2:0 JPEG", "jpeg",
     convert("-sampling-factor", "2x2,1x1,1x1", "-quality", "92"),
     ["background.jpg: chroma subsampled (sampling factors 2×2, 1×1, 1×1), "
      "every component must be 1×1"]),
    ("640×480 JPEG", "jpeg",
     convert("-resize", "640x480!", "-sampling-factor", "1x1", "-quality", "92"),
     ["background.jpg: picture is 640×480, 600×450 expected"]),
    ("greyscale JPEG", "jpeg",
     convert("-colorspace", "Gray", "-quality", "92"),
     ["background.jpg: 1 colour component (greyscale), 3 (YCbCr) expected"]),
    ("ICO with entries 4 and 5 swapped", "ico", patch_ico(swap_entries(4, 5)),
     ["program.ico: image 4 is 32×32, 16×16 expected",
      "program.ico: image 5 is 16×16, 32×32 expected"]),
    ("ICO with a wrong colour count", "ico", patch_ico(set_colour_count(5, 0)),
     ["program.ico: image 5 colour count is 0, 16 expected"]),
    ("truncated ICO", "ico", patch_ico(cut_last_image),
     ["program.ico: image 17 data"]),
]


class CheckAssetsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("convert") is None:
            raise RuntimeError("ImageMagick's convert is needed to make the damaged JPEGs")

    def test_committed_assets_pass(self):
        code, err = check(JPEG, ICO)
        self.assertEqual(err, "")
        self.assertEqual(code, 0)

    def test_damaged_copies_fail_naming_the_fault(self):
        for name, target, damage, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                copies = {"jpeg": os.path.join(tmp, "background.jpg"),
                          "ico": os.path.join(tmp, "program.ico")}
                shutil.copyfile(JPEG, copies["jpeg"])
                shutil.copyfile(ICO, copies["ico"])
                source = JPEG if target == "jpeg" else ICO
                damage(source, copies[target])
                code, err = check(copies["jpeg"], copies["ico"])
                self.assertEqual(code, 1)
                lines = err.splitlines()
                self.assertEqual(len(lines), len(expected), err)
                for line, fault in zip(lines, expected):
                    self.assertTrue(line.startswith(fault), "%r lacks %r" % (err, fault))

    def test_missing_file_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            code, err = check(JPEG, os.path.join(tmp, "program.ico"))
        self.assertEqual(code, 1)
        self.assertTrue(err.startswith("program.ico: cannot read"), err)


if __name__ == "__main__":
    unittest.main()

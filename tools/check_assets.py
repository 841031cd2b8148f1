#!/usr/bin/env python3
"""Checks the window's background picture and the program icon before they are linked in.

    check_assets.py BACKGROUND.jpg PROGRAM.ico

Exits 0 when both have the form the program expects, otherwise prints one line per fault on
stderr, each starting with the file's name, and exits 1. Standard library only, so it runs in
the build on any Python 3.
"""

import os
import struct
import sys

JPEG_SIZE = (600, 450)

# The program's decoder handles baseline Huffman-coded frames only.
OTHER_FRAMES = {
    0xC1: "extended sequential JPEG",
    0xC2: "progressive JPEG",
    0xC3: "lossless JPEG",
    0xC5: "differential sequential JPEG",
    0xC6: "differential progressive JPEG",
    0xC7: "differential lossless JPEG",
    0xC9: "arithmetic-coded JPEG",
    0xCA: "progressive arithmetic-coded JPEG",
    0xCB: "lossless arithmetic-coded JPEG",
    0xCD: "differential arithmetic-coded JPEG",
    0xCE: "differential progressive arithmetic-coded JPEG",
    0xCF: "differential lossless arithmetic-coded JPEG",
}
SOF0, SOS, EOI, APP14 = 0xC0, 0xDA, 0xD9, 0xEE
STANDALONE = {0x01} | set(range(0xD0, 0xD8))

# (size in pixels, bits per pixel, stored as PNG), in directory order
ICON_IMAGES = [
    (256, 4, True), (256, 8, True), (256, 32, True),
    (16, 4, False), (32, 4, False), (48, 4, False),
    (16, 8, False), (32, 8, False), (48, 8, False),
    (16, 32, False), (24, 32, False), (32, 32, False), (48, 32, False),
    (64, 32, False), (72, 32, False), (96, 32, False), (128, 32, False),
]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# PNG bit depth and colour type for each icon bit count
PNG_FORMS = {4: (4, 3, "a palette PNG of bit depth 4"),
             8: (8, 3, "a palette PNG of bit depth 8"),
             32: (8, 6, "an RGBA PNG of bit depth 8")}
PNG_TYPES = {0: "greyscale", 2: "RGB", 3: "palette", 4: "greyscale with alpha", 6: "RGBA"}


def dims(w, h):
    return "%d×%d" % (w, h)


# ---------------------------------------------------------------------------------------------
# JPEG


def jpeg_segments(data):
    """(marker, payload) up to and including the first scan header; raises ValueError."""
    if data[:2] != b"\xff\xd8":
        raise ValueError("not a JPEG file (no SOI marker at the start)")
    pos = 2
    while True:
        if pos >= len(data):
            raise ValueError("ends before any scan (truncated?)")
        if data[pos] != 0xFF:
            raise ValueError("broken marker structure at byte %d" % pos)
        while pos < len(data) and data[pos] == 0xFF:  # fill bytes
            pos += 1
        if pos >= len(data):
            raise ValueError("ends inside a marker")
        marker = data[pos]
        pos += 1
        if marker in STANDALONE:
            continue
        if marker == EOI:
            raise ValueError("ends (EOI) before any scan")
        if pos + 2 > len(data):
            raise ValueError("ends inside the header of segment FF%02X" % marker)
        length = struct.unpack(">H", data[pos:pos + 2])[0]
        if length < 2 or pos + length > len(data):
            raise ValueError("segment FF%02X runs past the end of the file" % marker)
        yield marker, data[pos + 2:pos + length]
        pos += length
        if marker == SOS:
            return


def jpeg_faults(data):
    try:
        segments = list(jpeg_segments(data))
    except ValueError as e:
        return [str(e)]
    faults = []
    frames = [(m, p) for m, p in segments if m == SOF0 or m in OTHER_FRAMES]
    for marker, _ in frames:
        if marker in OTHER_FRAMES:
            faults.append("%s, a baseline one is needed" % OTHER_FRAMES[marker])
    baseline = [p for m, p in frames if m == SOF0]
    if not frames:
        faults.append("no frame header, a baseline (SOF0) frame is needed")
    elif len(frames) > 1:
        faults.append("%d frame headers, one baseline frame expected" % len(frames))
    if segments[-1][0] != SOS:
        faults.append("no scan")
    if not data.endswith(b"\xff\xd9"):
        faults.append("does not end with an EOI marker (truncated?)")
    if baseline:
        faults += baseline_frame_faults(baseline[0], segments)
    return faults


def baseline_frame_faults(frame, segments):
    if len(frame) < 6 or len(frame) < 6 + 3 * frame[5]:
        return ["frame header too short"]
    precision, height, width, count = struct.unpack(">BHHB", frame[:6])
    faults = []
    if precision != 8:
        faults.append("%d-bit samples, 8-bit expected" % precision)
    if (width, height) != JPEG_SIZE:
        faults.append("picture is %s, %s expected" % (dims(width, height), dims(*JPEG_SIZE)))
    if count != 3:
        kind = " (greyscale)" if count == 1 else ""
        faults.append("%d colour component%s%s, 3 (YCbCr) expected"
                      % (count, "" if count == 1 else "s", kind))
        return faults
    components = [frame[6 + 3 * i:9 + 3 * i] for i in range(count)]
    sampling = [(c[1] >> 4, c[1] & 15) for c in components]
    if any(s != (1, 1) for s in sampling):
        factors = ", ".join("%d×%d" % s for s in sampling)
        faults.append("chroma subsampled (sampling factors %s), every component must be 1×1"
                      % factors)
    adobe = [p for m, p in segments if m == APP14 and p[:5] == b"Adobe" and len(p) >= 12]
    ids = bytes(c[0] for c in components)
    if (adobe and adobe[0][11] == 0) or (not adobe and ids == b"RGB"):
        faults.append("components are RGB, YCbCr expected")
    return faults


# ---------------------------------------------------------------------------------------------
# ICO


def png_faults(n, blob, size, bpp):
    if not blob.startswith(PNG_SIGNATURE):
        return ["image %d is not stored as PNG (no PNG signature), PNG expected" % n]
    if len(blob) < 33 or blob[12:16] != b"IHDR":
        return ["image %d PNG has no IHDR chunk first" % n]
    width, height, depth, colour_type = struct.unpack(">IIBB", blob[16:26])
    faults = []
    if (width, height) != (size, size):
        faults.append("image %d PNG is %s, %s expected"
                      % (n, dims(width, height), dims(size, size)))
    want_depth, want_type, form = PNG_FORMS[bpp]
    if (depth, colour_type) != (want_depth, want_type):
        faults.append("image %d is a %s PNG of bit depth %d, %s expected"
                      % (n, PNG_TYPES.get(colour_type, "type %d" % colour_type), depth, form))
    return faults


def dib_faults(n, blob, entry_size, entry_bpp):
    if blob.startswith(PNG_SIGNATURE):
        return ["image %d is stored as PNG, a bitmap expected" % n]
    if len(blob) < 40:
        return ["image %d is too short for a BITMAPINFOHEADER" % n]
    (header_size, width, height, planes, bpp, compression, _, _, _, used,
     _) = struct.unpack("<IiiHHIIiiII", blob[:40])
    if header_size != 40:
        return ["image %d does not start with a BITMAPINFOHEADER (header size %d)"
                % (n, header_size)]
    faults = []
    if (width, height) != (entry_size, 2 * entry_size):
        faults.append("image %d bitmap header says %d×%d, %d×%d (height doubled for the mask)"
                      " expected" % (n, width, height, entry_size, 2 * entry_size))
    if bpp != entry_bpp:
        faults.append("image %d bitmap header says %d bits per pixel, the entry %d"
                      % (n, bpp, entry_bpp))
    if planes != 1:
        faults.append("image %d bitmap header has %d planes, 1 expected" % (n, planes))
    if compression != 0:
        faults.append("image %d bitmap is compressed (%d), BI_RGB expected" % (n, compression))
    if faults:
        return faults
    colours = (used or 1 << bpp) if bpp <= 8 else 0
    rows = height // 2
    colour_bytes = ((width * bpp + 31) // 32) * 4 * rows
    mask_bytes = ((width + 31) // 32) * 4 * rows
    needed = 40 + 4 * colours + colour_bytes + mask_bytes
    if needed > len(blob):
        faults.append("image %d bitmap needs %d bytes, its entry holds %d"
                      % (n, needed, len(blob)))
    return faults


def ico_faults(data):
    if len(data) < 6:
        return ["too short for an icon header"]
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    faults = []
    if reserved != 0:
        faults.append("reserved header field is %d, 0 expected" % reserved)
    if kind != 1:
        faults.append("resource type is %d, 1 (icon) expected" % kind)
    if count != len(ICON_IMAGES):
        faults.append("holds %d images, %d expected" % (count, len(ICON_IMAGES)))
    directory_end = 6 + 16 * count
    if directory_end > len(data):
        return faults + ["directory of %d entries runs past the end of the file" % count]
    spans = []
    for i, (size, bpp, as_png) in enumerate(ICON_IMAGES[:count]):
        n = i + 1
        w, h, colours, reserved, planes, bits, length, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        w, h = w or 256, h or 256
        want_colours = 16 if bpp == 4 else 0
        if (w, h) != (size, size):
            faults.append("image %d is %s, %s expected" % (n, dims(w, h), dims(size, size)))
        if bits != bpp:
            faults.append("image %d has %d bits per pixel, %d expected" % (n, bits, bpp))
        if colours != want_colours:
            faults.append("image %d colour count is %d, %d expected" % (n, colours, want_colours))
        if reserved != 0:
            faults.append("image %d reserved byte is %d, 0 expected" % (n, reserved))
        if planes != 1:
            faults.append("image %d has %d planes, 1 expected" % (n, planes))
        if length == 0 or offset < directory_end or offset + length > len(data):
            faults.append("image %d data (bytes %d to %d) lies outside the file (%d bytes)"
                          % (n, offset, offset + length, len(data)))
            continue
        spans.append((offset, offset + length, n))
        blob = data[offset:offset + length]
        if as_png:
            faults += png_faults(n, blob, size, bpp)
        else:
            faults += dib_faults(n, blob, w, bits)
    spans.sort()
    for (_, end, a), (start, _, b) in zip(spans, spans[1:]):
        if start < end:
            faults.append("images %d and %d overlap" % (min(a, b), max(a, b)))
    return faults


# ---------------------------------------------------------------------------------------------


def file_faults(path, check):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return ["cannot read: %s" % e.strerror]
    return check(data)


def main(argv):
    if hasattr(sys.stderr, "reconfigure"):
        # a C locale must not turn "×" in a message into a crash
        sys.stderr.reconfigure(errors="backslashreplace")
    if len(argv) != 3:
        print("usage: check_assets.py BACKGROUND.jpg PROGRAM.ico", file=sys.stderr)
        return 1
    failed = False
    for path, check in ((argv[1], jpeg_faults), (argv[2], ico_faults)):
        for fault in file_faults(path, check):
            print("%s: %s" % (os.path.basename(path), fault), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

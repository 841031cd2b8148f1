#!/usr/bin/env python3
"""pad_to_size.py IN OUT SIZE: copies IN to OUT and appends zero bytes up to exactly SIZE bytes.

A Windows program ignores bytes past its last section, so the padded copy still runs.
"""
import sys

source, target, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
if len(data) > size:
    sys.exit("%s: %d bytes, larger than the requested %d" % (source, len(data), size))
with open(target, "wb") as out:
    out.write(data + bytes(size - len(data)))

#!/usr/bin/env python3
"""The build's own releases draw no warning: what the release program printed on standard error
while it made each (the files release_of keeps beside them) is empty.

    build_release_warnings_test.py WARNINGS_FILE...

Prints one line per release and exits 1 when any warned or left no such file.
"""
import os
import sys

failures = 0
if len(sys.argv) < 2:
    print("FAIL no release named")
    failures += 1
for path in sys.argv[1:]:
    release = os.path.dirname(path)
    if not os.path.isfile(path):
        print("FAIL %s: no %s; was the release made?" % (release, os.path.basename(path)))
        failures += 1
        continue
    text = open(path, encoding="utf-8").read()
    print(("ok   %s: no warning" if not text else "FAIL %s warned:\n" + text) % release)
    failures += bool(text)
sys.exit(1 if failures else 0)

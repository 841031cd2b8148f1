#!/usr/bin/env python3
"""The build's own releases draw no warning: what the release program printed on standard error
while it made each (the files release_of keeps beside them) is empty, but for a release made to
draw warnings, whose file then holds exactly one line for each key it names.

    build_release_warnings_test.py WARNINGS_FILE=[KEY,...]...

Prints one line per release and exits 1 when any warned otherwise or left no such file.
"""
import os
import sys

failures = 0
if len(sys.argv) < 2:
    print("FAIL no release named")
    failures += 1
for argument in sys.argv[1:]:
    path, _, keys = argument.rpartition("=")
    expected = [key for key in keys.split(",") if key]
    release = os.path.dirname(path)
    if not os.path.isfile(path):
        print("FAIL %s: no %s; was the release made?" % (release, os.path.basename(path)))
        failures += 1
        continue
    lines = open(path, encoding="utf-8").read().splitlines()
    warned = [line.split(":", 2)[1].strip() if line.startswith("warning:") else None
              for line in lines]
    if warned == expected:
        print("ok   %s: %s" % (release, "warned of " + ", ".join(expected) if expected
                                 else "no warning"))
        continue
    print("FAIL %s: expected %s, warned:\n%s" % (
        release, "warnings of " + ", ".join(expected) if expected else "no warning",
        "\n".join(lines)))
    failures += 1
sys.exit(1 if failures else 0)

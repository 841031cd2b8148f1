#!/usr/bin/env python3
"""The kit's how-to as a group opens it in Notepad on Windows 7: UTF-8 with a byte order mark,
CRLF line ends throughout, the source's text unchanged otherwise, and a first release told in its
first ten lines, in Chinese and in English.

    kit_howto_test.py KIT_HOWTO SOURCE_HOWTO
"""
import sys

kit_howto, source_howto = sys.argv[1:3]
made = open(kit_howto, "rb").read()
source = open(source_howto, "rb").read()
failures = 0


def check(condition, what):
    global failures
    print(("ok   " if condition else "FAIL ") + what)
    failures += not condition


check(made.startswith(b"\xef\xbb\xbf"), "it starts with the UTF-8 byte order mark")
body = made[3:]
check(body.count(b"\n") > 0 and body.count(b"\n") == body.count(b"\r\n") == body.count(b"\r"),
      "every line ends in CRLF: %d LF, %d CRLF, %d CR" %
      (body.count(b"\n"), body.count(b"\r\n"), body.count(b"\r")))
check(body.replace(b"\r\n", b"\n") == source.replace(b"\r\n", b"\n"),
      "it holds the source's text")
try:
    text = body.decode("utf-8")
except UnicodeDecodeError as error:
    text = ""
    check(False, "it is UTF-8: %s" % error)
first_ten = "\n".join(text.splitlines()[:10])
for word in ("release.exe", "release.json", "example\\release.json", "archive",
             "game_executable", "null", "拖到"):
    check(word in first_ten, "its first ten lines say how to make a first release: " + word)
check("Making a release of the patch utility for your game" in text,
      "it holds the English how-to as well")
sys.exit(1 if failures else 0)

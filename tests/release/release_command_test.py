#!/usr/bin/env python3
"""The release program as a group runs it: good releases, and a table of bad release files, each
of which must fail naming its key.

    release_command_test.py RELEASE GENERIC_PROGRAM DEFAULTS_DIR EXAMPLE_DIR DATA_DIR XP3TOOL

Prints one line per case and exits 1 when any fails.
"""
import hashlib
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import zlib

release, generic, defaults, example, data, xp3tool = map(os.path.abspath, sys.argv[1:7])
work = tempfile.mkdtemp(prefix="release-command-")
failures = 0


def check(condition, what):
    global failures
    print(("ok   " if condition else "FAIL ") + what)
    failures += not condition


def run(release_file, outdir, *options):
    command = [release, "--program", generic, "--defaults", defaults, *options, release_file,
               outdir]
    return subprocess.run(command, capture_output=True, text=True)


def write(name, content):
    path = os.path.join(work, name)
    with open(path, "w" if isinstance(content, str) else "wb") as f:
        f.write(content)
    return path


def release_file(name, values):
    return write(name, json.dumps(values, ensure_ascii=False, indent=2))


# This game's stand-ins, which a release carries only where its file names them.
carried = {"archive": os.path.join(defaults, "patch.xp3"),
           "game_executable": os.path.join(defaults, "Tarnwick.exe")}


def carrying(values):
    """The values, naming this game's stand-ins where they name no archive or game program."""
    return dict(carried, **values)


def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


# A good release: what it prints, and the same bytes from another folder.
example_file = os.path.join(example, "release.json")
output = json.load(open(example_file, encoding="utf-8"))["output"]
first = run(example_file, os.path.join(work, "first"))
made = os.path.join(work, "first", output)
check(first.returncode == 0, "the example release is made: %s" % first.stderr.strip())
check(first.stderr == "", "the example draws no warning: %s" % first.stderr.strip())
lines = first.stdout.strip().splitlines()
for key in ("archive", "game_executable", "picture", "icon"):
    check(any(line.startswith("checked " + key + " ") for line in lines),
          "it says what it checked: " + key)
if first.returncode == 0:
    size = os.path.getsize(made)
    check(lines[-1] == "%s %d bytes sha256 %s" % (made, size, sha256(made)),
          "the last line gives the path, size and SHA-256: " + lines[-1])
    # The kit's layout: the example names the stand-ins in ../defaults/.
    copy = os.path.join(work, "elsewhere", "example")
    shutil.copytree(example, copy)
    shutil.copytree(defaults, os.path.join(work, "elsewhere", "defaults"))
    again = run(os.path.join(copy, "release.json"), os.path.join(work, "second"))
    check(again.returncode == 0 and
          sha256(os.path.join(work, "second", output)) == sha256(made),
          "the same release file in another folder gives the same bytes")
    check(not [n for n in os.listdir(os.path.join(work, "first")) if n != output],
          "nothing but the release is left in the output folder")

    # Without OUTDIR the release goes beside its release file, wherever the program was started
    # (as when the file is dropped on release.exe): named by its full path or relative to there.
    group = os.path.join(work, "汉化组 素材")
    shutil.copytree(example, os.path.join(group, "example"))
    shutil.copytree(defaults, os.path.join(group, "defaults"))
    started_in = os.path.join(work, "started-here")
    os.mkdir(started_in)
    beside = os.path.join(group, "example", output)
    for how, named in (("by its full path", os.path.join(group, "example", "release.json")),
                       ("relative to where it started", os.path.join("..", "汉化组 素材",
                                                                     "example", "release.json"))):
        command = [release, "--program", generic, "--defaults", defaults, named]
        alone = subprocess.run(command, capture_output=True, text=True, cwd=started_in)
        said = alone.stdout.strip().splitlines()[-1:] or [""]
        check(alone.returncode == 0 and os.path.isfile(beside) and
              sha256(beside) == sha256(made) and not os.listdir(started_in) and
              os.path.exists(said[0].rsplit(" ", 4)[0]) and
              os.path.samefile(said[0].rsplit(" ", 4)[0], beside),
              "without OUTDIR, a release file named %s gets its release beside it: %s" %
              (how, said[0] or alone.stderr.strip()))
        os.remove(beside)

# A release of further files and no archive: each file checked, one line each, naming its key.
write("patchfont.ttf", bytes(range(256)) * 4)
shutil.copy(os.path.join(defaults, "patch.xp3"), os.path.join(work, "patch2.xp3"))
files_file = release_file("files.json", {
    "archive": None, "game_executable": carried["game_executable"], "output": "Files.exe",
    "files": [{"source": "patchfont.ttf", "name": "fonts/patchfont.ttf", "removal": "keep"},
              {"source": "patch2.xp3", "name": "patch2.xp3"}]})
files = run(files_file, os.path.join(work, "files"))
check(files.returncode == 0, "a release of further files is made: %s" % files.stderr.strip())
check(files.stderr == "", "patch2.xp3 in files draws no warning: %s" % files.stderr.strip())
files_lines = files.stdout.strip().splitlines()
for key, name in (("files[1].source", "fonts\\patchfont.ttf"), ("files[2].source", "patch2.xp3")):
    check(any(line.startswith("checked " + key + " ") and line.endswith("installed as " + name)
              for line in files_lines), "it says what it checked: " + key)
check(not any(line.startswith("checked archive ") for line in files_lines),
      "it checks no archive it does not carry")
check("defaults: game_executable_name, marker, title, missing_folder_text, notice_text, "
      "notice_caption, forum, picture, icon, version (this game's values, from %s)"
      % os.path.join(defaults, "release.json") in files_lines,
      "it names the keys that took this game's values: %s" % files_lines)
check(not any(line.startswith("defaults:") for line in lines),
      "the example, which gives every key, takes none of this game's")

# What a release installs is named in its file: left out, each is refused with what to write.
for key, advice in (
        ("archive", 'archive: not given; name the patch\'s archive (.xp3) the release installs, '
                    'or write "archive": null for a release without one'),
        ("game_executable", 'game_executable: not given; name the game program the patch '
                            'installs, or write "game_executable": null to keep the player\'s own')):
    values = dict(carried, output="Left.exe")
    del values[key]
    left_out = run(release_file("left-out.json", values), os.path.join(work, "left-out"))
    check(left_out.returncode == 1 and
          left_out.stderr == "release: %s: %s\n" % (os.path.join(work, "left-out.json"), advice) and
          not os.path.exists(os.path.join(work, "left-out")),
          "%s left out is refused with what to write: %s" % (key, left_out.stderr.strip()))

# A forum's thread, with its path and query, is taken as the group writes it.
thread = "https://bbs.example.org/forum.php?mod=viewthread&tid=123"
threaded = run(release_file("thread.json", carrying({"forum": thread, "output": "Thread.exe"})),
               os.path.join(work, "thread"), "--record", os.path.join(work, "thread.record"))
check(threaded.returncode == 0 and
      json.load(open(os.path.join(work, "thread.record"), encoding="utf-8"))["forum"] == thread,
      "a forum thread's address is taken: " + threaded.stderr.strip())

# An archive the kit's packer made from a folder goes in as any archive does.
packed_folder = os.path.join(work, "patch folder")
for name, content in (("first.ks", "*start|\r\n[cm]Hello.[p]\r\n" * 200),
                      ("scenario/第一章.ks", "「おはよう」[p]\r\n" * 300), ("empty.txt", "")):
    os.makedirs(os.path.dirname(os.path.join(packed_folder, name)), exist_ok=True)
    write(os.path.join(packed_folder, name), content)
write(os.path.join(packed_folder, "bg.png"), b"\x89PNG\r\n\x1a\n" + os.urandom(600000))
packed_archive = os.path.join(work, "packed", "patch2.xp3")
os.makedirs(os.path.dirname(packed_archive))
pack = subprocess.run([xp3tool, "pack", packed_folder, packed_archive], capture_output=True,
                      text=True)
check(pack.returncode == 0 and os.path.isfile(packed_archive),
      "the packer packs a folder: %s" % (pack.stdout + pack.stderr).strip())
packed = run(release_file("packed.json", carrying({"archive": packed_archive,
                                                   "archive_name": "patch2.xp3",
                                                   "output": "Packed.exe"})),
             os.path.join(work, "packed-out"))
check(packed.returncode == 0 and
      any(line.startswith("checked archive %s: " % packed_archive) and
          line.endswith(" bytes, 4 entries, read in full as the engine reads them")
          for line in packed.stdout.splitlines()),
      "a release of the packed archive is made: %s" % (packed.stdout + packed.stderr).strip())
# Its file in a sub-folder is one the engine never finds: a warning, and the release is made.
check(packed.stderr ==
      'warning: archive: 1 of 4 entries lies in a folder ("scenario/第一章.ks"): the engine finds '
      "a patch archive's files by their bare names at its root only, so it never uses these "
      "unless a script of the game names their path; put them at the archive's root (xp3tool "
      "pack keeps the sub-folders of the folder it packs)\n" and
      os.path.isfile(os.path.join(work, "packed-out", "Packed.exe")),
      "the packed archive's file in a folder is warned of: %s" % packed.stderr.strip())

# An archive the standard start-up script does not reach: one warning line each, exit code 0, the
# release made; the build's own releases keep what it printed on standard error (release_of).
gap_warning = ("warning: archive_name: patch3.xp3 is read only where patch2.xp3 lies beside it "
               "too: the standard start-up script mounts patch2.xp3, patch3.xp3, … in turn and "
               "stops at the first number that is missing; the release does not carry "
               "patch2.xp3, so the players' game folders must have it, or the game never reads "
               "this archive; otherwise name it with the first number the game lacks (patch2.xp3 "
               "where it has none)\n")
folder_warning = ("warning: files[1].name: the standard start-up script never mounts an archive "
                  "in a folder (data\\patch.xp3): it mounts patch.xp3 and patch2.xp3, "
                  "patch3.xp3, … beside the game's program only; the game reads this archive "
                  "only where its own script mounts it, so check that it does, or install it "
                  "beside the game's program as patch.xp3 (patch2.xp3, … where the game has patch "
                  "archives of its own)\n")
gap_file = release_file("gap.json", carrying({
    "archive_name": "patch3.xp3", "output": "Gap.exe",
    "files": [{"source": carried["archive"], "name": "data/patch.xp3"}]}))
gap = run(gap_file, os.path.join(work, "gap"))
check(gap.returncode == 0 and gap.stderr == gap_warning + folder_warning and
      os.path.isfile(os.path.join(work, "gap", "Gap.exe")) and
      gap.stdout.splitlines()[-1].startswith(os.path.join(work, "gap", "Gap.exe") + " "),
      "archives the game would not read are warned of, and the release is made: %s" %
      gap.stderr.strip())
kept = os.path.join(work, "gap-kept", "release-warnings.txt")
make_release = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                            "make_release.cmake")
kept_run = subprocess.run(
    [shutil.which("cmake"), "-DTOOL=" + release, "-DPROGRAM=" + generic, "-DDEFAULTS=" + defaults,
     "-DRECORD=" + os.path.join(work, "gap-kept", "release-record.json"),
     "-DRELEASE_FILE=" + gap_file, "-DFOLDER=" + os.path.dirname(kept), "-DWARNINGS=" + kept,
     "-P", make_release], capture_output=True, text=True)
check(kept_run.returncode == 0 and os.path.isfile(kept) and
      open(kept, encoding="utf-8").read() == gap_warning + folder_warning and
      gap_warning.strip() in kept_run.stderr,
      "the build's release step keeps the warnings it prints: %s" % kept_run.stderr.strip())

# Signing, with a throwaway certificate.
if shutil.which("osslsigncode") and shutil.which("openssl"):
    cert, key, p12 = (os.path.join(work, n) for n in ("cert.pem", "key.pem", "signer.p12"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "30", "-subj", "/CN=Release Test",
                    "-addext", "extendedKeyUsage=codeSigning"], check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12,
                    "-passout", "pass:s3cret"], check=True, capture_output=True)
    password = write("password.txt", "s3cret\n")
    signed_file = release_file("signed.json", carrying({
        "output": "Signed.exe",
        "signing": {"pkcs12": p12, "password_file": password}}))
    signed = run(signed_file, os.path.join(work, "signed"))
    path = os.path.join(work, "signed", "Signed.exe")
    check(signed.returncode == 0, "a signed release is made: %s" % signed.stderr.strip())
    verify = subprocess.run(["osslsigncode", "verify", "-in", path, "-CAfile", cert],
                            capture_output=True, text=True)
    check(verify.returncode == 0, "osslsigncode verifies its signature")
    resigned = run(signed_file, os.path.join(work, "signed-again"))
    check(resigned.returncode == 0 and
          sha256(os.path.join(work, "signed-again", "Signed.exe")) == sha256(path),
          "signing again gives the same bytes (no time stamp)")
    write("wrong.txt", "not it\n")
    wrong = run(release_file("wrong.json", carrying({"signing": {"pkcs12": p12,
                                                                 "password_file": "wrong.txt"}})),
                os.path.join(work, "wrong"))
    check(wrong.returncode == 1 and "signing.password_file:" in wrong.stderr and
          not os.path.exists(os.path.join(work, "wrong", "BrindlemoorPatch.exe")),
          "a wrong password is an error naming signing.password_file: " + wrong.stderr.strip())
else:
    print("skip signing: osslsigncode or openssl is not installed")

# Bad release files: (what, values or raw text, the key the message must name).
write("not-an-archive.xp3", "XP3 but not really")
write("text.exe", "just some text\n")
with open(os.path.join(data, "picture-cmyk.jpg"), "rb") as f:
    write("cmyk.jpg", f.read())
png = b"\x89PNG\r\n\x1a\n" + bytes(40)
write("picture.png", png)
write("not-an-icon.ico", png)
shutil.copy(os.path.join(data, "picture-wide.jpg"), os.path.join(work, "wide.jpg"))
cases = [
    ("a missing archive", {"archive": "nowhere.xp3"}, "archive"),
    ("an archive the engine cannot read", {"archive": "not-an-archive.xp3"}, "archive"),
    ("a game executable that is not a program", {"game_executable": "text.exe"},
     "game_executable"),
    ("a picture that is a PNG", {"picture": "picture.png"}, "picture"),
    ("a CMYK picture", {"picture": "cmyk.jpg"}, "picture"),
    ("a picture over 4096 pixels wide", {"picture": "wide.jpg"}, "picture"),
    ("an icon that is not an .ico", {"icon": "not-an-icon.ico"}, "icon"),
    ("an empty title", {"title": ""}, "title"),
    ("an over-long caption", {"notice_caption": "说" * 101}, "notice_caption"),
    ("an output without .exe", {"output": "Patch.com"}, "output"),
    ("a path in a name", {"archive_name": "data\\patch.xp3"}, "archive_name"),
    ("a reserved name", {"marker": "NUL.dll"}, "marker"),
    ("a forbidden character", {"game_executable_name": "Game?.exe"}, "game_executable_name"),
    ("a trailing dot", {"marker": "extrans.dll."}, "marker"),
    ("the marker named like the archive", {"marker": "PATCH.xp3"}, "marker"),
    ("a version of three numbers", {"version": {"version": "1.0.0"}}, "version.version"),
    ("an unknown key", {"titel": "x"}, "titel"),
    ("a forum with a user part", {"forum": "https://forum.example.org@evil.example/"}, "forum"),
    ("a forum that is a script", {"forum": "javascript:alert(1)"}, "forum"),
    ("a JSON syntax error", '{\n  "title": "x",\n  "output" "y"\n}\n', "line 3"),
    ("a further file's DLL that is text", {"files": [{"source": "text.exe", "name": "version.dll"}]},
     "files[1].source"),
    ("a further file that is no program",
     {"files": [{"source": "patchfont.ttf", "name": "a.txt"},
                {"source": "text.exe", "name": "tools/tool.exe"}]}, "files[2].source"),
    ("a further file's name with a drive", {"files": [{"source": "text.exe", "name": "C:/x.txt"}]},
     "files[1].name"),
    ("a further file named as the marker",
     {"files": [{"source": "text.exe", "name": "EXTRANS.DLL"}]}, "files[1].name"),
    ("no file at all", {"archive": None, "game_executable": None}, "files"),
]
for what, values, key in cases:
    path = (write("bad.json", values) if isinstance(values, str)
            else release_file("bad.json", carrying(values)))
    bad = os.path.join(work, "bad")
    result = run(path, bad)
    messages = result.stderr.strip()
    left = os.listdir(bad) if os.path.isdir(bad) else []
    check(result.returncode == 1 and ": " + key in messages and not left,
          "%s: refused, naming %s: %s" % (what, key, messages))
# What a group writes by hand, and the one line each must print: where, and what to do.
save_as_utf8 = "save it as UTF-8 (in Notepad: Save As, Encoding: UTF-8)"
not_json = "the release file is not valid JSON: "
in_paths = "in a path write / or \\\\ between folders"
sound = json.dumps(carrying({"output": "Mistake.exe"}), ensure_ascii=False, indent=2)
shutil.copy(os.path.join(defaults, "patch.xp3"), os.path.join(work, "patch.xp3"))
mistakes = [
    ("saved as UTF-16", b"\xff\xfe" + sound.encode("utf-16-le"),
     not_json + "line 1, column 1: the file is saved as UTF-16 (\"Unicode\" in Notepad, "
     "little-endian, with a byte order mark); " + save_as_utf8),
    ("saved as UTF-16 without a byte order mark", sound.encode("utf-16-be"),
     not_json + "line 1, column 1: the file is saved as UTF-16 (\"Unicode\" in Notepad, "
     "big-endian, without a byte order mark); " + save_as_utf8),
    ("saved as GBK", '{\n  "title": "汉化补丁"}'.encode("gbk"),
     not_json + "line 2, column 13: a byte 0xBA that is not UTF-8: the file is saved in another "
     "encoding (ANSI, GBK, Shift-JIS, …); " + save_as_utf8),
    ("a loader path with one backslash",
     '{\n  "archive": null,\n  "game_executable": "loader\\version.dll"\n}',
     'game_executable: line 3, column 29: \\v starts no JSON escape; ' + in_paths +
     ', e.g. "loader/version.dll"'),
    ("a Windows path", '{"archive": "C:\\Users\\patch.xp3", "game_executable": null}',
     'archive: line 1, column 16: \\U starts no JSON escape; ' + in_paths +
     ', e.g. "C:/Users/patch.xp3"'),
    ("a tab in a further file's name",
     '{"archive": null, "game_executable": null,\n "files": [{"source": "patch.xp3", '
     '"name": "plugin\\textrender.tpm"}]}',
     'files[1].name: line 2, column 51: \\t is a JSON escape that makes a tab in the name, not a '
     'backslash; ' + in_paths + ', e.g. "plugin/textrender.tpm"'),
    ("a trailing comma", '{\n  "archive": null,\n  "game_executable": null,\n}',
     not_json + "line 3, column 26: a comma after the last key: delete it (JSON takes none "
     "before })"),
    ("a missing comma", '{\n  "archive": null\n  "game_executable": null\n}',
     not_json + "line 2, column 18: a comma is missing here, before the next key: write , "
     "between keys"),
    ("a comment", '{\n  "archive": null, // none\n  "game_executable": null\n}',
     not_json + "line 2, column 20: a comment (//): JSON has no comments; delete it"),
]
for what, text, line in mistakes:
    path = write("mistake.json", text)
    result = run(path, os.path.join(work, "mistake"))
    check(result.returncode == 1 and result.stderr == "release: %s: %s\n" % (path, line),
          "%s: %s" % (what, result.stderr.strip()))

# Files of another kind named as the picture or the archive say what they are.
zip_file = write("patch.zip", b"PK\x03\x04\x14\x00\x00\x00\x08\x00" + bytes(40))
for what, values, line in (
        ("a PNG named .jpg", carrying({"picture": write("png.jpg", png)}),
         "picture: a PNG picture, not a JPEG: the picture must be a JPEG (save it as JPEG in a "
         "picture editor; a new extension alone does not change it)"),
        ("a ZIP as the archive", carrying({"archive": zip_file}),
         "archive: not an XP3 archive but a ZIP archive: unpack it and name the .xp3 inside")):
    path = release_file("kind.json", values)
    result = run(path, os.path.join(work, "kind"))
    check(result.returncode == 1 and "release: %s: %s\n" % (path, line) in result.stderr,
          "%s: %s" % (what, result.stderr.strip()))

# A 1 MB archive whose index inflates to a gigabyte, and a program short of memory.
gigabyte = 1 << 30
deflater = zlib.compressobj(9)
zeros = bytes(1 << 20)
stream = b"".join(deflater.compress(zeros) for _ in range(gigabyte // len(zeros))) + \
    deflater.flush()
inflater = zlib.decompressobj()
inflated = 0
rest = stream
while rest:
    inflated += len(inflater.decompress(rest, 1 << 24))
    rest = inflater.unconsumed_tail
check(len(stream) < 2 << 20 and inflated == gigabyte,
      "the bomb is %d bytes that inflate to %d" % (len(stream), inflated))
signature = b"XP3\r\n \n\x1a\x8b\x67\x01"
bomb = write("bomb.xp3", signature + (19).to_bytes(8, "little") + b"\x01" +
             len(stream).to_bytes(8, "little") + gigabyte.to_bytes(8, "little") + stream)
bombed = run(release_file("bomb.json", carrying({"archive": bomb})), os.path.join(work, "bomb"))
check(bombed.returncode == 1 and
      "archive: index block at byte 19: states it inflates to 1073741824 bytes, over the "
      "67108864 (64 MiB) an index may take" in bombed.stderr,
      "an index bomb is refused naming archive: " + bombed.stderr.strip())
# A raw index at the limit needs 64 MiB at once: with less address space than that the program
# says so in a line instead of crashing (56 MiB: the program itself takes some), with enough the
# index is judged by what it holds.
raw_index = write("raw-index.xp3", signature + (19).to_bytes(8, "little") + b"\x00" +
                  (64 << 20).to_bytes(8, "little") + bytes(64 << 20))
raw_file = release_file("raw-index.json", carrying({"archive": raw_index}))
roomy = run(raw_file, os.path.join(work, "raw"))
check(roomy.returncode == 1 and "archive: " in roomy.stderr and "memory" not in roomy.stderr,
      "an index of 64 MiB is read where memory allows: " + roomy.stderr.strip())
def short_of_memory(release_file, outdir):
    return subprocess.run(
        [release, "--program", generic, "--defaults", defaults, release_file, outdir],
        capture_output=True, text=True,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (56 << 20, 56 << 20)))


check(short_of_memory(files_file, os.path.join(work, "files-short")).returncode == 0,
      "a release of small files is made with that little memory")
short = short_of_memory(raw_file, os.path.join(work, "raw"))
check(short.returncode == 1 and short.stderr.startswith("release: out of memory: "),
      "short of memory it ends with a fault line, not a crash: %d %s" %
      (short.returncode, short.stderr.strip()))

over = run(example_file, os.path.join(work, "over"), "--payload-limit", "1000000")
check(over.returncode == 1 and "archive, game_executable: together" in over.stderr,
      "payloads over the limit are refused: " + over.stderr.strip())
over_files = run(release_file("over.json", carrying({"files": [{"source": "patchfont.ttf",
                                                                "name": "patchfont.ttf"}]})),
                 os.path.join(work, "over-files"), "--payload-limit",
                 str(os.path.getsize(os.path.join(defaults, "patch.xp3")) +
                     os.path.getsize(os.path.join(defaults, "Tarnwick.exe"))))
check(over_files.returncode == 1 and
      "over.json: archive, files, game_executable: together" in over_files.stderr,
      "the limit holds over all files together: " + over_files.stderr.strip())

shutil.rmtree(work)
sys.exit(1 if failures else 0)

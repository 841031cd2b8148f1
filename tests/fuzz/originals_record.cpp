// The record of kept originals as any bytes: removal over it, after an installation that kept
// every original, never loses one, nor takes away a folder that was there before. A kept copy may
// go only once its file holds exactly its bytes.
#include "patch/originals_record.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
const char kFolder[] = "FuzzPatch.originals";
const std::string kOriginalArchive = "XP3 the game's own update";
const std::string kOriginalExecutable = "MZ the game as bought";
const std::string kOriginalPlugin = "MZ the game's own plugin";

TestRelease KeepingRelease() {
  TestRelease release = ThisGameRelease();
  release.spec.output = "FuzzPatch.exe";
  release.spec.keepOriginals = true;
  // A file in a folder the game has, and one in a folder installation makes.
  release.spec.files = {{"p", "plugin\\textrender.tpm"}, {"f", "fonts\\zh\\patchfont.ttf"}};
  release.fileContents = {"MZ the patch's plugin", "the patch's font"};
  return release;
}

// An original is still somewhere: in its place, or kept.
bool Kept(const std::string& name, const std::string& original) {
  const std::string copy = std::string(kFolder) + "\\" + name;
  return (fake.files.count(name) && fake.files.at(name) == original) ||
         (fake.files.count(copy) && fake.files.at(copy) == original);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  ResetFake(KeepingRelease());
  OriginalsRecord record;
  if (ParseOriginalsRecord(text, size, record)) {
    // What it reads, written out, reads back the same.
    const Text formatted = FormatOriginalsRecord(record);
    OriginalsRecord again;
    if (!ParseOriginalsRecord(formatted.c_str(), formatted.length(), again)) abort();
    const Text twice = FormatOriginalsRecord(again);
    if (std::string(twice.c_str(), twice.length()) !=
        std::string(formatted.c_str(), formatted.length()))
      abort();
  }

  fake.files = {{"extrans.dll", "MZ engine plugin"},
                {"patch.xp3", kOriginalArchive},
                {"Tarnwick.exe", kOriginalExecutable},
                {"plugin\\textrender.tpm", kOriginalPlugin}};
  fake.directories = {"plugin"};
  HandleInstallClicked();
  fake.files[std::string(kFolder) + "\\record.txt"] = std::string(text, size);
  fake.boxes.clear();
  HandleUninstallClicked();
  HandleUninstallClicked();
  if (!Kept("patch.xp3", kOriginalArchive) || !Kept("Tarnwick.exe", kOriginalExecutable) ||
      !Kept("plugin\\textrender.tpm", kOriginalPlugin) || !fake.directories.count("plugin"))
    abort();
  return 0;
}

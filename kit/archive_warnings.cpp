#include "archive_warnings.h"

#include <cstdint>
#include <optional>
#include <set>

#include "release_keys.h"
#include "windows_names.h"
#include "xp3.h"

namespace {
// Names shown of a list, the rest counted.
constexpr std::size_t kShownNames = 3;
// Patch numbers of up to this many digits are counted; a longer one is no real archive's.
constexpr std::size_t kCountedDigits = 18;

const std::string kMountedOnly =
    "it mounts patch.xp3 and patch2.xp3, patch3.xp3, … beside the game's program only; the game "
    "reads this archive only where its own script mounts it, so check that it does, or ";
const std::string kPatchNames = " (patch2.xp3, … where the game has patch archives of its own)";

std::string Quoted(const std::string& name) { return "\"" + OneLine(name) + "\""; }

std::string PatchName(const std::string& number) { return "patch" + number + ".xp3"; }

// The N of patch<N>.xp3, letter case aside, as the standard start-up script writes it: decimal
// without a leading zero; "" for patch.xp3; nullopt for any other name.
std::optional<std::string> PatchNumber(const std::string& name) {
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string head = "patch", tail = ".xp3";
  if (lower.size() < head.size() + tail.size() || lower.compare(0, head.size(), head) != 0 ||
      lower.compare(lower.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  const std::string digits = lower.substr(head.size(), lower.size() - head.size() - tail.size());
  if (!digits.empty() &&
      (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0'))
    return std::nullopt;
  return digits;
}

// Whether the standard start-up script mounts an archive of this name beside the game's program.
bool Mounted(const std::optional<std::string>& number) { return number && *number != "1"; }

// A decimal number without a leading zero, less one.
std::string Decremented(std::string number) {
  std::size_t i = number.size();
  while (i > 0 && number[i - 1] == '0') number[--i] = '9';
  if (i > 0) --number[i - 1];
  if (number.size() > 1 && number[0] == '0') number.erase(0, 1);
  return number;
}

// An archive as the release installs it: its key, its name, and the number of its name at the top
// of the game's folder.
struct InstalledArchive {
  std::string key, name;
  bool inFolder = false;
  std::optional<std::string> number;
};

// For patch<N>.xp3 with N of 3 or more: the warning when the release lacks one of patch2.xp3 to
// patch<N-1>.xp3, which the standard start-up script must have mounted before it, else "".
std::string GapWarning(const InstalledArchive& archive, const std::set<std::string>& carried) {
  const std::string& number = *archive.number;
  if (number.empty() || number == "1" || number == "2") return "";
  const bool counted = number.size() <= kCountedDigits;
  const std::uint64_t end = counted ? std::stoull(number) : UINT64_MAX;
  std::vector<std::string> shown;
  std::uint64_t carriedBefore = 0;
  for (const std::string& other : carried) {
    if (other.size() <= kCountedDigits && other.size() > 0 && std::stoull(other) >= 2 &&
        std::stoull(other) < end)
      ++carriedBefore;
  }
  for (std::uint64_t n = 2; n < end && shown.size() < kShownNames; ++n)
    if (!carried.count(std::to_string(n))) shown.push_back(PatchName(std::to_string(n)));
  if (shown.empty()) return "";
  std::string missing;
  for (std::size_t i = 0; i < shown.size(); ++i) missing += (i ? ", " : "") + shown[i];
  // Fewer than kShownNames are shown only where no more are missing.
  const bool several = shown.size() > 1 || !counted;
  if (!counted) {
    missing += " and more";
  } else if (end - 2 - carriedBefore > shown.size()) {
    missing += " and " + std::to_string(end - 2 - carriedBefore - shown.size()) + " more";
  }
  const std::string last = PatchName(Decremented(number));
  const std::string before = number == "3"   ? "patch2.xp3 lies"
                             : number == "4" ? "patch2.xp3 and patch3.xp3 lie"
                                             : "patch2.xp3 to " + last + " lie";
  return archive.key + ": " + archive.name + " is read only where " + before +
         " beside it too: the standard start-up script mounts patch2.xp3, patch3.xp3, … in turn "
         "and stops at the first number that is missing; the release does not carry " +
         missing + ", so the players' game folders must have " + (several ? "them" : "it") +
         ", or the game never reads this archive; otherwise name it with the first number the "
         "game lacks (patch2.xp3 where it has none)";
}
}  // namespace

std::vector<std::string> ArchiveNameWarnings(const ReleaseSpec& spec) {
  // The archives installed under an .xp3 name, in the release file's order.
  std::vector<InstalledArchive> archives;
  if (spec.archive) archives.push_back({release_key::kArchiveName, spec.archiveName, false, {}});
  for (std::size_t i = 0; i < spec.files.size(); ++i) {
    if (!HasExtension(spec.files[i].name, ".xp3")) continue;
    archives.push_back({std::string(release_key::kFiles) + "[" + std::to_string(i + 1) + "]." +
                            release_key::kFileName,
                        spec.files[i].name,
                        false,
                        {}});
  }
  std::set<std::string> carried;
  for (InstalledArchive& archive : archives) {
    archive.inFolder = archive.name.find('\\') != std::string::npos;
    if (!archive.inFolder) archive.number = PatchNumber(archive.name);
    if (Mounted(archive.number)) carried.insert(*archive.number);
  }
  std::vector<std::string> warnings;
  for (const InstalledArchive& archive : archives) {
    if (archive.inFolder) {
      warnings.push_back(archive.key +
                         ": the standard start-up script never mounts an archive in a folder (" +
                         archive.name + "): " + kMountedOnly +
                         "install it beside the game's program as patch.xp3" + kPatchNames);
    } else if (!Mounted(archive.number)) {
      warnings.push_back(archive.key + ": the standard start-up script never mounts " +
                         archive.name + ": " + kMountedOnly + "name it patch.xp3" + kPatchNames);
    } else if (const std::string gap = GapWarning(archive, carried); !gap.empty()) {
      warnings.push_back(gap);
    }
  }
  return warnings;
}

std::vector<std::string> ArchiveEntryWarnings(const std::string& key,
                                              const std::vector<std::string>& entryNames) {
  std::vector<std::string> warnings;
  std::vector<std::string> inFolders;
  std::size_t folderCount = 0;
  const std::string* startup = nullptr;
  for (const std::string& name : entryNames) {
    if (name.find_first_of("/\\") != std::string::npos) {
      if (inFolders.size() < kShownNames) inFolders.push_back(Quoted(name));
      ++folderCount;
    } else if (!startup && xp3::EngineNameKey(name) == "startup.tjs") {
      startup = &name;
    }
  }
  if (folderCount > 0) {
    std::string shown;
    for (std::size_t i = 0; i < inFolders.size(); ++i) shown += (i ? ", " : "") + inFolders[i];
    if (folderCount > inFolders.size())
      shown += " and " + std::to_string(folderCount - inFolders.size()) + " more";
    warnings.push_back(
        key + ": " + std::to_string(folderCount) + " of " + std::to_string(entryNames.size()) +
        (folderCount == 1 ? " entries lies in a folder (" : " entries lie in folders (") + shown +
        "): the engine finds a patch archive's files by their bare names at its "
        "root only, so it never uses these unless a script of the game names their "
        "path; put them at the archive's root (xp3tool pack keeps the sub-folders "
        "of the folder it packs)");
  }
  if (startup)
    warnings.push_back(key + ": holds " + Quoted(*startup) +
                       " at its root, which the engine never runs from a patch archive: it runs "
                       "startup.tjs before any patch archive is mounted; leave it out, and put "
                       "what it does in a script the patch replaces that the game runs later");
  return warnings;
}

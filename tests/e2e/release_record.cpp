/*
 * Turns the JSON record into the one ReleaseRecord that Release() hands out by reference.
 * LoadReleaseRecord must have returned true before the others rely on it: it fills the record as
 * it goes, so a failure leaves it partly filled, and it appends to the lists rather than replacing
 * them. Missing values are gathered and reported together in one check, and the icon is opened
 * after that.
 */
#include "tests/e2e/release_record.h"

#include <nlohmann/json.hpp>

#include "tests/e2e/check_log.h"
#include "tests/e2e/game_files.h"

namespace {
ReleaseRecord gRelease;

// The record names files as the build machine does; Wine shows its root as drive Z:.
std::string WinePath(std::string path) {
  // "/build/game.dat" becomes "Z:\build\game.dat". An empty path becomes "Z:", so emptiness has to
  // be tested before the conversion.
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// An .ico file's directory: a 6-byte head with the image count, then 16 bytes per image, the
// first its width (0 for 256).
bool ReadIconWidths(const std::string& path, std::vector<int>& widths) {
  std::string icon;
  if (!ReadBytes(path, icon) || icon.size() < 6) return false;
  // The count is little-endian: bytes 1 and 2 give 1 + 2 * 256 = 513. The casts keep bytes above
  // 127 from turning negative.
  const size_t count = static_cast<unsigned char>(icon[4]) | static_cast<unsigned char>(icon[5])
                                                                 << 8;
  // Three images need 6 + 48 = 54 bytes; checking this first keeps the reads below inside the
  // string.
  if (count == 0 || icon.size() < 6 + 16 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    const int width = static_cast<unsigned char>(icon[6 + 16 * i]);
    widths.push_back(width == 0 ? 256 : width);
  }
  return true;
}
}  // namespace

bool LoadReleaseRecord(const std::string& path) {
  std::string text;
  if (!CheckTrue("the release record " + path + " read", ReadBytes(path, text))) return false;
  // With exceptions off, malformed text gives a discarded value, which is no object and so fails
  // the next check.
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (!CheckTrue("the release record is a JSON object", record.is_object())) return false;
  std::string missing;
  // An absent key, a value that is no string and an empty string all count as missing; `value` is
  // then left as it was.
  const auto take = [&](const char* key, std::string& value) {
    const auto found = record.find(key);
    if (found != record.end() && found->is_string() && !found->get<std::string>().empty())
      value = found->get<std::string>();
    else
      missing += (missing.empty() ? "" : ",") + std::string(key);
  };
  take("archive", gRelease.archive);
  take("game_executable", gRelease.gameExecutable);
  take("archive_name", gRelease.archiveName);
  take("game_executable_name", gRelease.gameExecutableName);
  take("marker", gRelease.marker);
  take("title", gRelease.title);
  take("missing_folder_text", gRelease.missingFolderText);
  take("notice_text", gRelease.noticeText);
  take("notice_caption", gRelease.noticeCaption);
  take("forum", gRelease.forum);
  std::string icon;
  take("icon", icon);
  // Optional: without this list no edition names are added and nothing is reported missing.
  const auto editions = record.find("editions");
  if (editions != record.end() && editions->is_array())
    for (const nlohmann::json& edition : *editions)
      gRelease.editionNames.push_back(edition.value("name", ""));
  const auto files = record.find("files");
  if (files != record.end() && files->is_array())
    for (nlohmann::json file : *files) {
      // value() throws on anything but an object, so another kind of entry is replaced by an empty
      // one, which is then reported. The loop works on a copy to allow this.
      if (!file.is_object()) file = nlohmann::json::object();
      const std::string source = file.value("source", ""), name = file.value("name", "");
      if (source.empty() || name.empty())
        missing += (missing.empty() ? "" : ",") +
                   ("files[" + std::to_string(gRelease.files.size() + 1) + "]");
      // Incomplete entries are added too, which keeps the count right for the messages: a second
      // file without a name is reported as files[2].
      gRelease.files.push_back({WinePath(source), name, file.value("removal", "") == "keep"});
    }
  gRelease.originalsFolder = record.value("originals_folder", "");
  gRelease.archive = WinePath(gRelease.archive);
  gRelease.gameExecutable = WinePath(gRelease.gameExecutable);
  if (!Check(missing.empty(), "the release record holds every name, text and file", "all of them",
             missing.empty() ? "" : "none for " + missing))
    return false;
  // Comes after the check for missing values, so the icon's path is known not to be empty here.
  if (!CheckTrue("the release's icon " + WinePath(icon) + " read",
                 ReadIconWidths(WinePath(icon), gRelease.iconWidths)))
    return false;
  std::string further;
  for (const ReleaseFile& file : gRelease.files) further += ", " + file.name;
  Note("release: " + gRelease.title + "; installs " + gRelease.archiveName + further + " and " +
       gRelease.gameExecutableName + "; marker " + gRelease.marker);
  return true;
}

const ReleaseRecord& Release() { return gRelease; }

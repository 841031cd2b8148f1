// The release under test, as the release program recorded it beside the release
// (release-record.json): the names, texts and files that went into it. The driver expects what
// the record says, so that every scenario runs on any release.
#pragma once

#include <string>
#include <vector>

// A file the release installs besides the archive and the game executable.
struct ReleaseFile {
  std::string source;   // as a Windows path
  std::string name;     // its installed name, below the program's folder
  bool staysOnRemoval;  // "removal": "keep"
};

struct ReleaseRecord {
  std::string archive, gameExecutable;  // the files it installs, as Windows paths
  std::string archiveName, gameExecutableName;
  std::string marker;  // the file beside the program that marks the game's folder
  std::string title, missingFolderText, noticeText, noticeCaption, forum;
  // The width of each image of its icon, in the .ico's order: the release's resources number
  // them from 1 in that order.
  std::vector<int> iconWidths;
  // The names of the editions of the game executable it was made for, in order; none: off.
  std::vector<std::string> editionNames;
  // The further files, in the release file's order.
  std::vector<ReleaseFile> files;
  // Where installation keeps the files it writes over, beside the program; "": it keeps none.
  std::string originalsFolder;
};

// Reads the record at `path` once, at start; false (a failed check) when it lacks a value.
bool LoadReleaseRecord(const std::string& path);
const ReleaseRecord& Release();

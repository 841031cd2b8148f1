// A release as its release file describes it, every value given: the files it carries and the
// names, texts, picture, icon and version it shows.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/sha256.h"

// The version resource: UTF-8 strings and the four numbers of the file and product version.
struct VersionInfo {
  std::string company, product, description, copyright;
  std::array<std::uint16_t, 4> number{};
};

// Authenticode signing with a PKCS#12 file whose password is the first line of another file.
struct Signing {
  std::filesystem::path pkcs12, passwordFile;
  std::string timestampUrl;  // empty: no time stamp
};

// A game executable the patch was made for, as found in a player's folder before installation.
struct Edition {
  std::string name;
  Digest sha256{};
};

// What removal does to a file installation wrote where nothing was kept of what it replaced.
enum class Removal { kDelete, kKeep };

// One file installation writes: where its bytes come from and the name it goes under, relative to
// the game folder, with '\\' between a folder and what it holds.
struct PayloadFile {
  std::filesystem::path source;
  std::string name;
  Removal removal = Removal::kDelete;
};

struct ReleaseSpec {
  // The files installation writes and the names it writes them under; a release may carry no
  // archive or no game executable. The game executable's name is given either way: the editions
  // are its.
  std::optional<std::filesystem::path> archive, gameExecutable;
  std::string archiveName, gameExecutableName;
  std::vector<PayloadFile> files;
  // The file whose presence beside the program marks the game's folder.
  std::string marker;
  // Texts, UTF-8.
  std::string title, missingFolderText, noticeText, noticeCaption;
  std::string forum;                    // an address of format/forum_address.h
  std::filesystem::path picture, icon;  // a JPEG; an .ico
  VersionInfo version;
  std::string output;  // the release's file name
  std::optional<Signing> signing;
  // Options, off unless a release file turns them on: installation warns when the game
  // executable in the folder is none of these editions; it keeps what it replaces, so that
  // removal can put it back.
  std::vector<Edition> editions;
  bool keepOriginals = false;
  std::string originalsFolder;  // empty: the output's name without ".exe", then ".originals"
};

// Every file installation writes, in its order: the archive (deleted on removal), the further
// files, the game executable (which stays: the player is never left without one).
std::vector<PayloadFile> InstalledFiles(const ReleaseSpec& spec);
// The folder beside the program where installation keeps the originals.
std::string OriginalsFolderOf(const ReleaseSpec& spec);

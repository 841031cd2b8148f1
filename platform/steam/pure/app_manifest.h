// What Steam says of its games, kept free of Windows calls so it can be tested natively. A Steam
// library holds each game in steamapps\common\<folder> and describes it in
// steamapps\appmanifest_<app id>.acf, a text in Valve's KeyValues form:
//   "AppState" { "appid" "1234560" ... "installdir" "Game Folder" ... }
// Under Proton, each game runs in a Wine prefix of its own, steamapps/compatdata/<app id>, which
// Steam names in the game's environment (STEAM_COMPAT_DATA_PATH).
#pragma once

#include <stddef.h>

#include "platform/text/pure/owned_string.h"

// Where a game's folder lies in a Steam library: its full path is
// <library>\steamapps\common\<folder>
// ("steamapps" and "common" in any ASCII letter case, a trailing separator aside). False for any
// other path; otherwise `steamAppsLength` gets the length of the path up to "steamapps\" and with
// it, where the manifests are, and `folderStart` and `folderLength` the folder's own name.
struct LibraryPlace {
  size_t steamAppsLength;
  size_t folderStart;
  size_t folderLength;
};
bool PlaceInSteamLibrary(const wchar_t* folder, LibraryPlace& place);

// A manifest is a few KiB; anything larger is none.
constexpr size_t kMostAppManifestBytes = 64 * 1024;

struct AppManifest {
  Text appId;       // empty where the manifest names none
  Text installDir;  // the game's folder below steamapps\common
};

// The app id and the install folder that the manifest's AppState block names for itself (keys in
// any ASCII letter case; those of blocks within it are not its own). False where the text is no
// such manifest: larger than kMostAppManifestBytes, a zero byte, an unterminated string, braces
// that do not pair, a key without a value, blocks nested deeper than a manifest's, no AppState
// block or more than one, no install folder, a key of its own twice, an app id that is no number.
bool ReadAppManifest(const char* text, size_t size, AppManifest& manifest);

// The app id in a manifest's file name, "appmanifest_<app id>.acf" (ASCII letter case aside);
// empty for any other name.
Text AppIdOfManifestName(const char* name);

// The app id of the prefix that a STEAM_COMPAT_DATA_PATH value names: one ending in
// compatdata/<app id>, with '/' or '\\' between the names and trailing separators aside; empty
// for any other value.
Text AppIdOfCompatDataPath(const char* value);

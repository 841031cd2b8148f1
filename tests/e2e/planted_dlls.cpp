/*
 * Copies one marker DLL into a directory under several names, then checks that none of the copies
 * was picked up. The names come from the E2E_PLANTED_DLLS environment variable, read anew at each
 * use. Planting has to come before the check, which looks at two things: files ending in .loaded
 * in the same directory, and the module list gathered inside the running app, where each path must
 * start with a system folder or be a known exception.
 */
#include "tests/e2e/planted_dlls.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/e2e/app_process.h"
#include "tests/e2e/check_log.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/probe_link.h"
#include "tests/e2e/unicode.h"

namespace {
const char kMarker[] = "e2e_marker.dll";

// The names to plant, as the test's definition lists them: "a,b,c".
std::vector<std::string> PlantedNames() {
  std::vector<std::string> names;
  const char* list = getenv("E2E_PLANTED_DLLS");
  std::string name;
  // The terminating zero closes the last name as a comma would, and empty names are dropped:
  // "a,,b" gives a and b, an unset variable gives none.
  for (const char* at = list ? list : "";; ++at) {
    if (*at && *at != ',') {
      name += *at;
      continue;
    }
    if (!name.empty()) names.push_back(name);
    name.clear();
    if (!*at) return names;
  }
}

// The folders system DLLs come from: a 32-bit process's are in the 64-bit system's SysWOW64.
std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length) folders.push_back(Lower(Utf8(std::wstring(folder, length))) + "\\");
  length = GetSystemWow64DirectoryW(folder, MAX_PATH);
  if (length) folders.push_back(Lower(Utf8(std::wstring(folder, length))) + "\\");
  return folders;
}
}  // namespace

bool PlantDlls(const std::string& directory) {
  const std::vector<std::string> names = PlantedNames();
  // An empty list counts as failure, and after a failed copy the remaining names are not tried.
  bool planted = !names.empty();
  for (const std::string& name : names)
    planted =
        planted && CopyFileTo(OwnDirectory() + "\\" + kMarker, directory + "\\" + name + ".dll");
  Note("planted: " + std::string(getenv("E2E_PLANTED_DLLS") ? getenv("E2E_PLANTED_DLLS") : ""));
  return planted;
}

void CheckNoPlantedDllLoaded(const std::string& directory, HWND window) {
  std::string loaded;
  for (const std::string& marker : NamesMatching(directory + "\\*.loaded"))
    loaded += (loaded.empty() ? "" : ",") + marker;
  CheckText("no planted DLL was loaded", "", loaded);

  const std::vector<std::string> systemFolders = SystemFolders();
  std::string folders;
  for (const std::string& folder : systemFolders) folders += " " + folder;
  // The app lists its modules itself: from outside, the 32-bit route sees none.
  const std::string listed = FieldOf(DescribeInApp(window), "modules");
  std::string elsewhere;
  int modules = 0;
  for (size_t start = 0; start < listed.size();) {
    const size_t end = std::min(listed.find('|', start), listed.size());
    const std::string path = Lower(listed.substr(start, end - start));
    start = end + 1;
    ++modules;
    bool trusted = path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0;  // the app
    trusted = trusted || path.find("e2e_probe.dll") != std::string::npos;
    // The folders end in a backslash, so system32 does not also match a sibling such as system32x.
    for (const std::string& folder : systemFolders) trusted = trusted || path.rfind(folder, 0) == 0;
    if (!trusted) elsewhere += (elsewhere.empty() ? "" : ",") + path;
  }
  // An empty list would let the next check pass with nothing examined, so more than the program
  // itself must be listed.
  CheckTrue("the app lists its modules", modules > 1, std::to_string(modules));
  CheckText("every DLL in the app comes from the system folder:" + folders, "", elsewhere);
}

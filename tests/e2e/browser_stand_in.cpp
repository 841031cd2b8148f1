#include "tests/e2e/browser_stand_in.h"

#include <windows.h>

#include <fstream>

namespace {
const char kKey[] = "Software\\Wine\\WineBrowser";
const char kValue[] = "Browsers";

bool gInUse;
bool gKeyCreated;
bool gHadList;
std::string gReplacedList;

std::string Variable(const char* name) {
  char value[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  // On success the length excludes the final null; for a value that does not fit it is the size
  // needed, at least the buffer's. Such a value reads as empty, like an unset one.
  return length < sizeof value ? std::string(value, length) : std::string();
}

// Wine's drive Z: is the Unix root.
std::string FromUnix(std::string path) {
  // "/tmp/log" becomes "Z:\tmp\log".
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}
}  // namespace

bool UseBrowserStandIn() {
  const std::string standIn = Variable("E2E_BROWSER_STAND_IN");
  if (standIn.empty() || Variable("E2E_BROWSER_LOG").empty()) return false;
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return false;
  if (!gInUse) {
    gKeyCreated = disposition == REG_CREATED_NEW_KEY;
    char list[1024];
    DWORD size = sizeof list, type = 0;
    gHadList = RegQueryValueExA(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(list),
                                &size) == ERROR_SUCCESS &&
               type == REG_SZ;
    gReplacedList = gHadList ? std::string(list) : std::string();
  }
  const bool set =
      RegSetValueExA(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(standIn.c_str()),
                     static_cast<DWORD>(standIn.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  // Set even when writing the value failed, so that RestoreBrowsers still removes a key created
  // above.
  gInUse = true;
  return set;
}

void RestoreBrowsers() {
  if (!gInUse) return;
  gInUse = false;
  // The key was not there before, so it goes as a whole, and the value with it.
  if (gKeyCreated) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    return;
  }
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  if (gHadList)
    RegSetValueExA(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(gReplacedList.c_str()),
                   static_cast<DWORD>(gReplacedList.size() + 1));
  else
    RegDeleteValueA(key, kValue);
  RegCloseKey(key);
}

// Rereads the log from its start on each call. With "a\nb" in it, only "a" is returned until the
// newline after "b" arrives.
std::vector<std::string> AddressesOpened() {
  std::vector<std::string> addresses;
  std::ifstream log(FromUnix(Variable("E2E_BROWSER_LOG")), std::ios::binary);
  std::string line;
  // Whole lines only: the stand-in may be writing the last one right now.
  while (std::getline(log, line) && !log.eof()) addresses.push_back(line);
  return addresses;
}

#include "platform/failures/holders.h"

#include <windows.h>
// After windows.h, which they need.
#include <restartmanager.h>
#include <tlhelp32.h>

#include "platform/handles/owned_handle.h"
#include "platform/libraries/dll_search.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/text/utf16.h"

namespace {
// At most this many programs are named; a box is no place for a long list.
constexpr UINT kMostPrograms = 8;

bool SamePath(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
  return CompareStringOrdinal(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
}

// Whether a running process was started from the file at `path` (in its plain form): a running
// program's image cannot be replaced, whatever error Windows gives for it.
bool IsRunningImage(const WideText& path) {
  const wchar_t* name = path.c_str() + DirectoryLength(path.c_str()) + 1;
  const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsValid()) return false;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  bool running = false;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more && !running;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (!SamePath(entry.szExeFile, -1, name, -1)) continue;
    const OwnedHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process.IsValid()) continue;
    wchar_t image[32768];
    DWORD length = sizeof image / sizeof image[0];
    if (QueryFullProcessImageNameW(process.get(), 0, image, &length))
      running =
          SamePath(image, static_cast<int>(length), path.c_str(), static_cast<int>(path.length()));
  }
  return running;
}

// The programs the Restart Manager says hold the file, by the names they show.
Text ProgramsHolding(const WideText& path) {
  static HMODULE library = LoadSystemLibrary(L"rstrtmgr.dll");
  const auto start = SYSTEM_FUNCTION(library, RmStartSession);
  const auto end = SYSTEM_FUNCTION(library, RmEndSession);
  const auto add = SYSTEM_FUNCTION(library, RmRegisterResources);
  const auto list = SYSTEM_FUNCTION(library, RmGetList);
  Text programs;
  if (!start || !end || !add || !list) return programs;
  DWORD session;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (start(&session, 0, key) != ERROR_SUCCESS) return programs;
  const wchar_t* files[] = {path.c_str()};
  RM_PROCESS_INFO found[kMostPrograms];
  UINT needed = 0, count = kMostPrograms;
  DWORD reasons = 0;
  const DWORD listed = add(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS
                           ? list(session, &needed, &count, found, &reasons)
                           : ERROR_INVALID_HANDLE;
  end(session);
  // ERROR_MORE_DATA: more than we name; the first ones are still given.
  if (listed != ERROR_SUCCESS && listed != ERROR_MORE_DATA) return programs;
  for (UINT i = 0; i < count && i < kMostPrograms; ++i) {
    const Text name = Narrow(found[i].strAppName, lstrlenW(found[i].strAppName));
    if (name.empty()) continue;
    if (!programs.empty()) programs.Append("、");
    programs.Append(name);
  }
  return programs;
}
}  // namespace

Holders WhoHolds(const WideText& path) {
  Holders holders;
  const WideText plain = PlainForm(path);
  holders.runningImage = IsRunningImage(plain);
  if (!holders.runningImage) holders.programs = ProgramsHolding(path);
  return holders;
}

// Wine reads a program's DLL overrides from the user's registry, under the program's file name,
// each value named after a DLL without ".dll" and holding the load order as a text.
#include "platform/libraries/dll_search.h"
#include "platform/platform.h"
#include "platform/text/utf16.h"
#include "platform/wine/registry_key.h"

namespace {
WideText OverridesKeyOf(const char* program) {
  WideText path(L"Software\\Wine\\AppDefaults\\");
  path.Append(Widen(program)).Append(L"\\DllOverrides");
  return path;
}

// The text up to its first terminator: a value's size may count one, or none, or more.
Text TextOf(const wchar_t* chars, size_t count) {
  size_t length = 0;
  while (length < count && chars[length]) ++length;
  return Narrow(chars, length);
}
}  // namespace

bool RunsUnderWine() {
  // Wine's own ntdll tells its version; Windows' has no such function.
  using WineGetVersion = const char*(CDECL*)();
  return FunctionOf<WineGetVersion>(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
}

bool SystemHasDll(const char* name) {
  const WideText path = InSystemFolder(Widen(name).c_str());
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadDllOverride(const char* program, const char* dll, Text& value) {
  value = Text();
  OwnedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, OverridesKeyOf(program).c_str(), 0, KEY_QUERY_VALUE,
                    key.Receive()) != ERROR_SUCCESS)
    return false;
  const WideText name = Widen(dll);
  // Asked for its size, then read; again where it grew in between.
  for (;;) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
      return false;
    WideText text;
    const size_t count = size / sizeof(wchar_t);
    wchar_t* chars = text.Extend(count);
    DWORD read = static_cast<DWORD>(count * sizeof(wchar_t));
    const LONG result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(chars), &read);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    value = TextOf(chars, read / sizeof(wchar_t));
    return true;
  }
}

bool SetDllOverride(const char* program, const char* dll, const char* value) {
  OwnedKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, OverridesKeyOf(program).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS)
    return false;
  const WideText text = Widen(value);
  const DWORD size = static_cast<DWORD>((text.length() + 1) * sizeof(wchar_t));  // with its end
  return RegSetValueExW(key.get(), Widen(dll).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()), size) == ERROR_SUCCESS;
}

bool DeleteDllOverride(const char* program, const char* dll) {
  OwnedKey key;
  const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, OverridesKeyOf(program).c_str(), 0,
                                    KEY_SET_VALUE, key.Receive());
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueW(key.get(), Widen(dll).c_str());
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

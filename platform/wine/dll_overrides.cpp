// Wine reads a program's DLL overrides from the user's registry, under the program's file name,
// each value named after a DLL without ".dll" and holding the load order as a text. The player's
// own values from before installation are kept in a key of the program's own beside them.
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

// A text value of an open key, its default one for null `name`: ERROR_SUCCESS with the text in
// `value`, ERROR_FILE_NOT_FOUND where there is none, another error where it cannot be read or is
// no text.
LONG ReadTextValue(HKEY key, const wchar_t* name, Text& value) {
  value = Text();
  // Asked for its size, then read; again where it grew in between.
  for (;;) {
    DWORD type = 0, size = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS) return result;
    if (type != REG_SZ) return ERROR_INVALID_DATA;
    WideText text;
    const size_t count = size / sizeof(wchar_t);
    wchar_t* chars = text.Extend(count);
    DWORD read = static_cast<DWORD>(count * sizeof(wchar_t));
    result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(chars), &read);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return result;
    if (type != REG_SZ) return ERROR_INVALID_DATA;
    value = TextOf(chars, read / sizeof(wchar_t));
    return ERROR_SUCCESS;
  }
}

LONG WriteTextValue(HKEY key, const wchar_t* name, const char* value) {
  const WideText text = Widen(value);
  const DWORD size = static_cast<DWORD>((text.length() + 1) * sizeof(wchar_t));  // with its end
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size);
}

// The player's overrides from before installation, kept apart from Wine's, which installation
// changes: one key a DLL, whose default value is the player's, unset where there was none.
const wchar_t kUtilityKey[] = L"Software\\Translation Patch";
const wchar_t kRememberedKey[] = L"Software\\Translation Patch\\DllOverrides Before Installation";

WideText RememberedKeyOf(const char* program) {
  WideText path(kRememberedKey);
  path.Append(L"\\").Append(Widen(program));
  return path;
}

WideText RememberedKeyOf(const char* program, const char* dll) {
  WideText path = RememberedKeyOf(program);
  path.Append(L"\\").Append(Widen(dll));
  return path;
}

bool WriteRemembered(const WideText& path, const char* value) {
  OwnedKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  if (value) return WriteTextValue(key.get(), nullptr, value) == ERROR_SUCCESS;
  const LONG deleted = RegDeleteValueW(key.get(), nullptr);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Deletes the key where it holds neither keys nor values: one with anything in it is another's.
void DeleteKeyIfEmpty(const wchar_t* path) {
  OwnedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
    return;
  DWORD keys = 0, values = 0;
  if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      keys || values)
    return;
  RegDeleteKeyW(HKEY_CURRENT_USER, path);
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
  return RegOpenKeyExW(HKEY_CURRENT_USER, OverridesKeyOf(program).c_str(), 0, KEY_QUERY_VALUE,
                       key.Receive()) == ERROR_SUCCESS &&
         ReadTextValue(key.get(), Widen(dll).c_str(), value) == ERROR_SUCCESS;
}

bool SetDllOverride(const char* program, const char* dll, const char* value) {
  OwnedKey key;
  return RegCreateKeyExW(HKEY_CURRENT_USER, OverridesKeyOf(program).c_str(), 0, nullptr,
                         REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Receive(),
                         nullptr) == ERROR_SUCCESS &&
         WriteTextValue(key.get(), Widen(dll).c_str(), value) == ERROR_SUCCESS;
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

bool RememberPlayersDllOverride(const char* program, const char* dll, const char* value) {
  if (WriteRemembered(RememberedKeyOf(program, dll), value)) return true;
  // The key alone would say there was no value.
  ForgetPlayersDllOverride(program, dll);
  return false;
}

RememberedOverride RecallPlayersDllOverride(const char* program, const char* dll, Text& value) {
  value = Text();
  OwnedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RememberedKeyOf(program, dll).c_str(), 0, KEY_QUERY_VALUE,
                    key.Receive()) != ERROR_SUCCESS)
    return RememberedOverride::Nothing;
  switch (ReadTextValue(key.get(), nullptr, value)) {
    case ERROR_SUCCESS:
      return RememberedOverride::Value;
    case ERROR_FILE_NOT_FOUND:
      return RememberedOverride::NoValue;
    default:
      return RememberedOverride::Nothing;
  }
}

bool ForgetPlayersDllOverride(const char* program, const char* dll) {
  const LONG deleted = RegDeleteKeyW(HKEY_CURRENT_USER, RememberedKeyOf(program, dll).c_str());
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return false;
  DeleteKeyIfEmpty(RememberedKeyOf(program).c_str());
  DeleteKeyIfEmpty(kRememberedKey);
  DeleteKeyIfEmpty(kUtilityKey);
  return true;
}

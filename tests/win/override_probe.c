// Started beside a version.dll of its own, it says which version.dll Wine gave it: its exit code
// is 0 for its own, 1 for Wine's builtin, 2 for none.
#include <windows.h>

int main(void) {
  HMODULE version = LoadLibraryW(L"version.dll");
  if (!version) return 2;
  return GetProcAddress(version, "NativeVersionStandIn") ? 0 : 1;
}

// The release program's entry: the command (release_command.h) with the arguments in UTF-8 and
// the folder this program lies in.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "release_command.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {
fs::path OwnFolder() {
#ifdef _WIN32
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
#else
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path();
#endif
}
}  // namespace

#ifdef _WIN32
int wmain(int count, wchar_t** wide) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(fs::path(wide[i]).u8string());
  return RunRelease(arguments, OwnFolder());
}
#else
int main(int count, char** narrow) {
  return RunRelease(std::vector<std::string>(narrow + 1, narrow + count), OwnFolder());
}
#endif

/*
 * Wraps Win32 file calls for UTF-8 paths, converting each path to a wide string at the call. Most
 * helpers report failure through their return value (false, zero or an empty result) and keep no
 * state between calls. The attribute tests share one lookup, and removal and directory listing are
 * built on those tests. The two probes near the end learn who may open a file by trying to open it
 * and reading the error, closing the handle at once if the open succeeds.
 */
#include "tests/e2e/game_files.h"

#include <windows.h>

#include "tests/e2e/unicode.h"
#include "tests/wine/unix_side.h"

namespace {
HANDLE OpenForReading(const std::string& path, DWORD share) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

std::string Lower(std::string text) {
  // Bytes of multi-byte UTF-8 characters lie outside A to Z, so they pass through unchanged.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string OtherBytes(const std::string& seed, size_t size) {
  // xorshift32, seeded from the name: quick, and nothing like an archive or a program.
  unsigned state = 2166136261u;
  // The cast keeps bytes from 0x80 up from being sign-extended, which would flip the high bits of
  // the state too.
  for (char c : seed) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // One step of the generator gives one byte, so a shorter result is a prefix of a longer one
    // from the same seed.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

bool ReadBytes(const std::string& path, std::string& bytes) {
  HANDLE file = OpenForReading(path, FILE_SHARE_READ);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool read = GetFileSizeEx(file, &size) != 0;
  if (read) bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  // An empty file skips the read and still succeeds, with `bytes` empty.
  if (read && !bytes.empty())
    read = ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
           got == bytes.size();
  CloseHandle(file);
  return read;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  // The handle is closed even after a failed write, and a failed close also counts as failure.
  return CloseHandle(file) && ok;
}

bool RemoveEntry(const std::string& path) {
  if (!Exists(path)) return true;
  if (IsDirectory(path)) return RemoveDirectoryW(WidePath(path).c_str()) != FALSE;
  // DeleteFileW refuses a read-only file, so the attribute is cleared first.
  SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(WidePath(path).c_str()) != FALSE;
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()); }

bool Exists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool MakeReadOnly(const std::string& path) {
  return SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_READONLY) && IsReadOnly(path);
}

std::map<std::string, std::string> FilesIn(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const std::string& name : NamesMatching(directory + "\\*")) {
    std::string bytes;
    // The directory test also drops the "." and ".." entries that the pattern returns; a file that
    // can't be read is left out.
    if (!IsDirectory(directory + "\\" + name) && ReadBytes(directory + "\\" + name, bytes))
      files[name] = bytes;
  }
  return files;
}

bool MakeLink(const std::string& target, const std::string& link) {
  // The wide arguments select the other overload, so this does not call itself.
  return ::MakeLink(Wide(target), Wide(link));
}

bool IsLinkToFolder(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakePipe(const std::string& path) { return ::MakePipe(Wide(path)); }

bool IsPipe(const std::string& path) { return IsPipeAt(Wide(path)); }

std::vector<std::string> NamesMatching(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(WidePath(pattern).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first entry, so it is stored before the next is asked
  // for.
  do names.push_back(Utf8(entry.cFileName));
  while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

unsigned long long FreeSpace(const std::string& directory) {
  ULARGE_INTEGER available;
  return GetDiskFreeSpaceExW(WidePath(directory + "\\").c_str(), &available, nullptr, nullptr)
             ? available.QuadPart
             : 0;
}

bool IsHeldWithoutSharing(const std::string& path) {
  // Sharing everything means only the holder's own share mode can cause the violation.
  HANDLE file = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool IsWriteRefused(const std::string& path) {
  // OPEN_EXISTING leaves the contents alone; a file that is merely in use gives a sharing
  // violation and so returns false.
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

bool HasBackslashTrailByte(const std::string& path) {
  const std::wstring wide = Wide(path);
  // A UTF-16 unit takes at most two bytes in code page 936.
  std::string gbk(wide.size() * 2, '\0');
  gbk.resize(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &gbk[0],
                                 static_cast<int>(gbk.size()), nullptr, nullptr));
  for (size_t i = 0; i + 1 < gbk.size(); ++i) {
    if (!IsDBCSLeadByteEx(936, static_cast<BYTE>(gbk[i]))) continue;
    if (gbk[i + 1] == '\\') return true;
    // Steps over the trail byte so it isn't taken for a lead: in 81 81 5C the first two bytes are
    // one character and 5C is a real separator, giving false, while 81 5C gives true.
    ++i;
  }
  return false;
}

// Small helpers for tests that look at real files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A file's whole content, or "(missing)".
inline std::string ReadWholeFile(const std::string& path) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string content(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!content.empty())
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &read, nullptr);
  CloseHandle(file);
  return content;
}

// The names in a directory, without "." and "..".
inline std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (entry.cFileName[0] != '.') names.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return names;
}

// A byte-set record (dimension count 1, the byte count, the bytes) placed at `offset` in a
// buffer, so that it can start at an odd address.
inline std::vector<unsigned char> MakeRecord(const std::string& bytes, int count,
                                             size_t offset = 0) {
  std::vector<unsigned char> buffer(offset + 8 + bytes.size());
  unsigned char* record = buffer.data() + offset;
  const unsigned char header[8] = {1,
                                   0,
                                   0,
                                   0,
                                   static_cast<unsigned char>(count),
                                   static_cast<unsigned char>(count >> 8),
                                   static_cast<unsigned char>(count >> 16),
                                   static_cast<unsigned char>(count >> 24)};
  memcpy(record, header, 8);
  memcpy(record + 8, bytes.data(), bytes.size());
  return buffer;
}

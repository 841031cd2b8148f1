/*
 * Loads a file in pieces of 64 KiB and turns a failure into a short reason for the caller.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

bool ReadFileBytes(const std::filesystem::path& path, ByteVector* bytes, std::string* fault) {
  std::error_code error;
  // Tested before opening because on Linux fopen succeeds on a folder and only the read fails.
  if (std::filesystem::is_directory(path, error)) {
    *fault = "is a folder, not a file";
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(
#ifdef _WIN32
      _wfopen(path.c_str(), L"rb"),
#else
      std::fopen(path.c_str(), "rb"),
#endif
      std::fclose);
  if (!file) {
    *fault = std::strerror(errno);
    return false;
  }
  bytes->clear();
  std::uint8_t buffer[65536];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes->insert(bytes->end(), buffer, buffer + got);
    // A short count means the end or an error; ferror tells which.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    *fault = "cannot be read";
    return false;
  }
  return true;
}

// For checks that read a file by its path: the fuzzer's input written to a file of this process's
// own, made once, written again for each input and removed when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline const std::string& InputPath() {
  static const std::string path = [] {
    std::string name = "/tmp/fuzz-input-XXXXXX";
    const int file = mkstemp(name.data());
    if (file < 0) std::abort();
    close(file);
    std::atexit([] { std::remove(InputPath().c_str()); });
    return name;
  }();
  return path;
}

// The path of a file that holds exactly the input.
inline const std::string& InputOnDisk(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  return InputPath();
}

// The .ico reader on any bytes: a fault or the images, never a read outside the file nor copies
// beyond the file's size.
#include "checks/icon_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IconFile icon;
  std::string fault;
  ReadIconFile(ByteVector(data, data + size), &icon, &fault);
  return 0;
}

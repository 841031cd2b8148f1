// The picture check on any bytes: it names a fault or passes, and stops early on pictures that
// would take long to decode.
#include "checks/picture_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int width = 0, height = 0;
  CheckPicture(ByteVector(data, data + size), &width, &height);
  return 0;
}

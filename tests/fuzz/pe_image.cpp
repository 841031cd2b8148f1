// The generic program's reader on any bytes, and the release's headers written from what it read:
// a fault or a release start, never a read outside the image.
#include "image/pe_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GenericProgram program;
  std::string fault;
  if (!program.Read(ByteVector(data, data + size), &fault)) return 0;
  constexpr std::uint64_t kReleaseSize = 5000;
  const ByteVector resources(300, 0x5A);
  const ByteVector start = program.ReleaseStart(resources, kReleaseSize);
  PeCheckSum sum;
  sum.Update(start.data(), start.size());
  sum.Finish(start.size() + kReleaseSize + program.TailPadding(kReleaseSize));
  return 0;
}

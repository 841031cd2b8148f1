// Where the checker reads an archive from: memory for tests, a file for the build.
#include <algorithm>

#include "xp3.h"

namespace xp3 {

bool MemorySource::Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) {
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  std::copy_n(bytes_.data() + offset, size, out);
  return true;
}

bool FileSource::Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) {
  if (offset > Size() || size > Size() - offset) return false;
  return file_.ReadAt(offset, out, size) == size;
}

}  // namespace xp3

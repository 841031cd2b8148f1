// Where the checker reads an archive from: memory for tests, a file for the build.
#include <algorithm>

#include "xp3.h"

namespace xp3 {

bool MemorySource::Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) {
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  std::copy_n(bytes_.data() + offset, size, out);
  return true;
}

FileSource::FileSource(const std::string& path) : file_(path, std::ios::binary) {
  if (file_.seekg(0, std::ios::end)) size_ = static_cast<std::uint64_t>(file_.tellg());
}

bool FileSource::Read(std::uint64_t offset, std::size_t size, std::uint8_t* out) {
  if (offset > size_ || size > size_ - offset) return false;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(file_.gcount()) == size;
}

}  // namespace xp3

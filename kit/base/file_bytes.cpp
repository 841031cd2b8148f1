#include "base/file_bytes.h"

#include "input_file.h"

std::string SizeText(std::uint64_t size) {
  std::string digits = std::to_string(size);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits + " bytes";
}

bool ReadFileBytes(const std::filesystem::path& path, std::uint64_t limit, ByteVector* bytes,
                   std::string* fault) {
  InputFile file(path);
  if (!file.IsOpen()) {
    *fault = file.Fault();
    return false;
  }
  if (file.Size() > limit) {
    *fault = "is " + SizeText(file.Size()) + ", over the limit of " + SizeText(limit);
    return false;
  }
  // A file may hold more than its size says (one of /proc) or grow while it is read: it is read
  // to its end, but never past the limit.
  bytes->assign(file.Size(), 0);
  std::size_t read = file.ReadAt(0, bytes->data(), bytes->size());
  std::uint8_t buffer[65536];
  for (;;) {
    const std::size_t got = file.ReadAt(read, buffer, sizeof buffer);
    if (got == 0) break;
    if (read + got > limit) {
      *fault = "holds more than its size says, over the limit of " + SizeText(limit);
      return false;
    }
    if (bytes->size() < read + got) bytes->resize(read + got);
    std::copy(buffer, buffer + got, bytes->begin() + static_cast<std::ptrdiff_t>(read));
    read += got;
  }
  if (file.Failed()) {
    *fault = "cannot be read";
    return false;
  }
  bytes->resize(read);
  return true;
}

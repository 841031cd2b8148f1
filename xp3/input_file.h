// The one way the tools open a file for reading. Only a regular file is read: a folder, a device,
// a pipe or a socket is refused as it is opened, before a byte is read, so that reading neither
// waits on a pipe nor runs on without end (/dev/zero). On Windows the path goes to the wide
// functions, so a folder of any name and any length is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class InputFile {
 public:
  // Why a file is not open.
  enum class Refusal { kNone, kMissing, kFolder, kPipe, kDevice, kSocket, kOtherKind, kUnreadable };

  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return refusal_ == Refusal::kNone; }
  Refusal refusal() const { return refusal_; }
  // Why it is not open, one line: "No such file or directory", "is a pipe (FIFO), not a file".
  const std::string& Fault() const { return fault_; }
  // Its size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Reads up to `size` bytes at `offset` into `out`: how many it read, fewer at the end; a read
  // that fails reads none and makes Failed() true.
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t size);
  bool Failed() const { return failed_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int descriptor_ = -1;
#endif
  void Refuse(Refusal refusal, std::string fault);

  Refusal refusal_ = Refusal::kNone;
  std::string fault_;
  std::uint64_t size_ = 0;
  bool failed_ = false;
};

// What was read of a file before its one full pass (each read's place, size and CRC-32), so that
// the pass can tell whether the file still holds those bytes: a check of a file's headers or index
// then holds for the bytes the pass copies.
class ReadLog {
 public:
  void Add(std::uint64_t at, const void* data, std::size_t size);
  // The pass's next piece, at `at`; the pieces come in order, from the file's start.
  void Pass(std::uint64_t at, const void* data, std::size_t size);
  // Once the pass is over: "" or the first read whose bytes the pass found changed or missing.
  std::string Fault() const;

 private:
  struct Read {
    std::uint64_t at, size;
    std::uint32_t crc, passCrc;
    std::uint64_t passed;
  };
  std::vector<Read> reads_;
  std::size_t next_ = 0;             // the first read the pass has not reached, once sorted
  std::vector<std::size_t> active_;  // the reads the pass is inside of
  bool sorted_ = false;
};

// The path as the system takes it at any length: on Windows, a path of MAX_PATH characters or
// more in its absolute \\?\ form; elsewhere the path itself.
std::filesystem::path LongPathForm(const std::filesystem::path& path);

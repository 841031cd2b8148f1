/*
 * Opens regular files for reads at given offsets, with one set of constructor, destructor and
 * ReadAt for Windows and one for POSIX, and detects whether a file changed between early reads and
 * a later full pass. A constructor either keeps the open handle and the size, or records a refusal
 * and closes what it opened, after which ReadAt returns 0. For the change check, every Add must
 * come before the first Pass, which sorts the reads once, and Fault is meaningful after the last
 * Pass.
 */
#include "input_file.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Passing the last result back in continues a checksum over the next piece; 0 starts a new one.
// The size is narrowed to zlib's uInt, so a piece must stay under 4 GiB.
std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t size) {
  return static_cast<std::uint32_t>(
      crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}
}  // namespace

void ReadLog::Add(std::uint64_t at, const void* data, std::size_t size) {
  if (size == 0) return;
  reads_.push_back({at, size, Crc(0, data, size), 0, 0});
}

// Carries each read's CRC forward over the part of it that lies in this piece. A read of 50 bytes
// at 100, passed in pieces 0-120 and 120-240, takes 20 bytes from the first and 30 from the
// second, then leaves active_.
void ReadLog::Pass(std::uint64_t at, const void* data, std::size_t size) {
  if (!sorted_) {
    // next_ only moves forward, so the reads must be ordered by offset. active_ holds indices into
    // reads_, which a later reordering would make point at other reads.
    std::sort(reads_.begin(), reads_.end(),
              [](const Read& a, const Read& b) { return a.at < b.at; });
    sorted_ = true;
  }
  const std::uint64_t end = at + size;
  while (next_ < reads_.size() && reads_[next_].at < end) active_.push_back(next_++);
  const auto bytes = static_cast<const std::uint8_t*>(data);
  std::size_t kept = 0;
  for (const std::size_t index : active_) {
    Read& read = reads_[index];
    // Resumes where this read's CRC stopped; for a read that begins inside the piece, that is its
    // own start.
    const std::uint64_t from = std::max(read.at + read.passed, at);
    const std::uint64_t to = std::min(read.at + read.size, end);
    if (from < to) {
      read.passCrc = Crc(read.passCrc, bytes + (from - at), static_cast<std::size_t>(to - from));
      read.passed += to - from;
    }
    // Unfinished reads are moved down in place. kept never runs ahead of the loop, so no index is
    // overwritten before it is visited.
    if (read.passed < read.size) active_[kept++] = index;
  }
  active_.resize(kept);
}

std::string ReadLog::Fault() const {
  for (const Read& read : reads_) {
    // The length is compared as well as the CRC because a file that ended early leaves a read only
    // partly passed.
    if (read.passed != read.size || read.passCrc != read.crc)
      return "its bytes at byte " + std::to_string(read.at) + " (" + std::to_string(read.size) +
             " bytes) changed while it was read";
  }
  return "";
}

void InputFile::Refuse(Refusal refusal, std::string fault) {
  refusal_ = refusal;
  fault_ = std::move(fault);
}

#ifdef _WIN32
// Paths under 248 characters (260 - 12) and those already prefixed come back unchanged. Otherwise
// C:\a becomes \\?\C:\a, and \\server\share becomes \\?\UNC\server\share.
std::filesystem::path LongPathForm(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  // A folder's limit is MAX_PATH less room for a file name of 8.3 characters.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::wstring normal = absolute.lexically_normal().make_preferred().wstring();
  if (normal.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + normal.substr(2);
  return L"\\\\?\\" + normal;
}

namespace {
std::string WindowsFault(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "is in use by another program";
    default:
      return "Windows error " + std::to_string(error);
  }
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME;
}
}  // namespace

InputFile::InputFile(const std::filesystem::path& path) {
  const std::wstring wide = LongPathForm(path).wstring();
  // Folders are recognised before the open, since CreateFileW without backup semantics fails on
  // them with an access error that would read as "Permission denied".
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Refuse(Refusal::kFolder, "is a folder, not a file");
    return;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) {
      Refuse(Refusal::kMissing, "No such file or directory");
    } else {
      Refuse(Refusal::kUnreadable, WindowsFault(error));
    }
    return;
  }
  LARGE_INTEGER size;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_PIPE) {
    Refuse(Refusal::kPipe, "is a pipe, not a file");
  } else if (type == FILE_TYPE_CHAR) {
    Refuse(Refusal::kDevice, "is a device, not a file");
  } else if (type != FILE_TYPE_DISK) {
    Refuse(Refusal::kOtherKind, "is not a regular file");
  } else if (!GetFileSizeEx(handle, &size)) {
    Refuse(Refusal::kUnreadable, WindowsFault(GetLastError()));
  } else {
    // Only this branch keeps the handle, passing its ownership to the destructor; the others fall
    // through to CloseHandle.
    handle_ = handle;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    return;
  }
  CloseHandle(handle);
}

InputFile::~InputFile() {
  if (handle_) CloseHandle(handle_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) {
  if (!handle_) return 0;
  std::size_t total = 0;
  while (total < size) {
    // The OVERLAPPED carries the position for this one read, split into two halves: 0x100000005
    // gives Offset 5 and OffsetHigh 1.
    OVERLAPPED at{};
    const std::uint64_t position = offset + total;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    // ReadFile counts in 32 bits, so larger requests are made in steps of at most 1 GiB.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - total, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, static_cast<char*>(out) + total, wanted, &got, &at)) {
      // With an OVERLAPPED, reading at the end is reported as this error, so it counts as a short
      // read, not a failure.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      failed_ = true;
      return 0;
    }
    if (got == 0) break;
    total += got;
  }
  return total;
}
#else
std::filesystem::path LongPathForm(const std::filesystem::path& path) { return path; }

InputFile::InputFile(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    Refuse(missing ? Refusal::kMissing : Refusal::kUnreadable, std::strerror(errno));
    return;
  }
  struct stat status;
  // A real file's mode has type bits, so 0 can stand for a failed fstat, whose errno is then still
  // the one to report.
  const mode_t mode = fstat(descriptor, &status) == 0 ? status.st_mode : 0;
  if (mode == 0) {
    Refuse(Refusal::kUnreadable, std::strerror(errno));
  } else if (S_ISDIR(mode)) {
    Refuse(Refusal::kFolder, "is a folder, not a file");
  } else if (S_ISFIFO(mode)) {
    Refuse(Refusal::kPipe, "is a pipe (FIFO), not a file");
  } else if (S_ISSOCK(mode)) {
    Refuse(Refusal::kSocket, "is a socket, not a file");
  } else if (S_ISCHR(mode) || S_ISBLK(mode)) {
    Refuse(Refusal::kDevice, "is a device, not a file");
  } else if (!S_ISREG(mode)) {
    Refuse(Refusal::kOtherKind, "is not a regular file");
  } else {
    descriptor_ = descriptor;
    size_ = static_cast<std::uint64_t>(status.st_size);
    return;
  }
  ::close(descriptor);
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) {
  if (descriptor_ < 0) return 0;
  std::size_t total = 0;
  while (total < size) {
    const ssize_t got = pread(descriptor_, static_cast<char*>(out) + total, size - total,
                              static_cast<off_t>(offset + total));
    // A signal that interrupts the call before it reads anything is no failure; the same position
    // is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failed_ = true;
      return 0;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}
#endif

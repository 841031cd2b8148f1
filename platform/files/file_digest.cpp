// SHA-256 of a file beside the program, by the system's own cryptographic provider (Windows 7 has
// SHA-256 in its AES provider). Read in pieces, so a large file costs no memory.
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include "platform/files/file_operations.h"
#include "platform/files/program_folder.h"
#include "platform/platform.h"

namespace {
class HashOwner {
 public:
  HashOwner() {
    if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
      provider_ = 0;
    else if (!CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_))
      hash_ = 0;
  }
  ~HashOwner() {
    if (hash_) CryptDestroyHash(hash_);
    if (provider_) CryptReleaseContext(provider_, 0);
  }
  HashOwner(const HashOwner&) = delete;
  HashOwner& operator=(const HashOwner&) = delete;
  HCRYPTHASH get() const { return hash_; }

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTHASH hash_ = 0;
};

class FileOwner {
 public:
  explicit FileOwner(HANDLE file) : file_(file) {}
  ~FileOwner() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  FileOwner(const FileOwner&) = delete;
  FileOwner& operator=(const FileOwner&) = delete;
  HANDLE get() const { return file_; }

 private:
  HANDLE file_;
};
}  // namespace

DigestResult FileDigestBesideProgram(const char* name, unsigned char (&digest)[kFileDigestSize]) {
  const WideText path = PathBesideProgram(name);
  if (!FileExistsAt(path)) return DigestResult::Absent;
  // Others may go on reading and writing it: a running game holds its program open.
  FileOwner file(CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? DigestResult::Absent
               : DigestResult::Unreadable;
  }
  HashOwner hash;
  if (!hash.get()) return DigestResult::Unreadable;
  unsigned char chunk[64 * 1024];
  DWORD read = 0;
  for (;;) {
    if (!ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr)) return DigestResult::Unreadable;
    if (read == 0) break;
    if (!CryptHashData(hash.get(), chunk, read, 0)) return DigestResult::Unreadable;
  }
  DWORD size = kFileDigestSize;
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0) || size != kFileDigestSize)
    return DigestResult::Unreadable;
  return DigestResult::Done;
}

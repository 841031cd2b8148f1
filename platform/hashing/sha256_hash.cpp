#include "platform/hashing/sha256_hash.h"

#include "platform/paths/within_folder.h"

Sha256Hash::Sha256Hash() {
  if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    provider_ = 0;
  else if (!CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_))
    hash_ = 0;
}

Sha256Hash::~Sha256Hash() {
  if (hash_) CryptDestroyHash(hash_);
  if (provider_) CryptReleaseContext(provider_, 0);
}

DWORD Sha256Hash::Add(const unsigned char* bytes, DWORD size) {
  if (!hash_) return static_cast<DWORD>(NTE_BAD_ALGID);
  return CryptHashData(hash_, bytes, size, 0) ? 0 : GetLastError();
}

DWORD Sha256Hash::Finish(unsigned char (&digest)[kFileDigestSize]) {
  DWORD size = kFileDigestSize;
  if (!hash_) return static_cast<DWORD>(NTE_BAD_ALGID);
  if (!CryptGetHashParam(hash_, HP_HASHVAL, digest, &size, 0)) return GetLastError();
  return size == kFileDigestSize ? 0 : static_cast<DWORD>(NTE_BAD_LEN);
}

HANDLE OpenToDigest(const WideText& path) {
  return OpenWithin(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

DWORD DigestOfOpenFile(File& file, unsigned char (&digest)[kFileDigestSize],
                       const volatile LONG* stop) {
  Sha256Hash hash;
  const DWORD error = ReadPieces(file, [&](const unsigned char* piece, DWORD size) -> DWORD {
    if (stop && *stop) return ERROR_OPERATION_ABORTED;
    return hash.Add(piece, size);
  });
  return error ? error : hash.Finish(digest);
}

DWORD DigestAt(const WideText& path, unsigned char (&digest)[kFileDigestSize]) {
  File file(OpenToDigest(path));
  if (!file.IsOpen()) return GetLastError();
  return DigestOfOpenFile(file, digest);
}

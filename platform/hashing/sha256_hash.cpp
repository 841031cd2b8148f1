/*
 * Hashes files with CryptoAPI: OpenToDigest opens the file, ReadPieces hands over its pieces, each
 * goes into Sha256Hash::Add, and Finish takes the digest at the end. Errors travel as system codes
 * with 0 for success, and an error while reading keeps Finish from being called.
 */
#include "platform/hashing/sha256_hash.h"

#include "platform/paths/pure/refusals.h"
#include "platform/paths/within_folder.h"
#include "platform/work/work.h"

// A constructor returns nothing, so a failure here leaves hash_ at 0, which Add and Finish answer
// with NTE_BAD_ALGID.
Sha256Hash::Sha256Hash() {
  if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    provider_ = 0;
  else if (!CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_))
    hash_ = 0;
}

Sha256Hash::~Sha256Hash() {
  // The hash goes before the provider it was made from.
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
                       const volatile LONG* stop, Stoppable stoppable) {
  Sha256Hash hash;
  LARGE_INTEGER size;
  // Only the progress count uses the total, so a size that cannot be read becomes 0 and the
  // hashing goes on.
  const uint64_t total =
      GetFileSizeEx(file.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  uint64_t done = 0;
  const DWORD error = ReadPieces(file, [&](const unsigned char* piece, DWORD length) -> DWORD {
    if (stop && *stop) return ERROR_OPERATION_ABORTED;
    // `done` is still 0 at the first piece, so a cancel is heeded from the second piece on.
    if (done && stoppable == Stoppable::ByCancel && WorkCancelled()) return kCancelledRefusal;
    done += length;
    CountStepDone(done, total);
    return hash.Add(piece, length);
  });
  return error ? error : hash.Finish(digest);
}

DWORD DigestAt(const WideText& path, unsigned char (&digest)[kFileDigestSize],
               Stoppable stoppable) {
  File file(OpenToDigest(path));
  if (!file.IsOpen()) return GetLastError();
  return DigestOfOpenFile(file, digest, nullptr, stoppable);
}

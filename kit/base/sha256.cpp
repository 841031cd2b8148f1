/*
 * Computes SHA-256 through one of two back ends chosen at compile time, CNG on Windows and OpenSSL
 * elsewhere. The constructor starts a hash, Update feeds it piece by piece and Finish turns it
 * into a digest. Both back ends turn a failed system call into an exception. State owns the system
 * handles, so they are freed even when the constructor throws halfway.
 */
#include "base/sha256.h"

#include <climits>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

// The system's hash fails only when something is badly wrong, so failures throw.
#ifdef _WIN32
struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    // The hash goes before the provider it was created from. A null handle marks a step the
    // constructor never reached.
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

namespace {
void Require(NTSTATUS status, const char* call) {
  // NTSTATUS is signed: errors and warnings are negative, success and information are not.
  if (status < 0) throw std::runtime_error(std::string("SHA-256: ") + call + " failed");
}
}  // namespace

Sha256::Sha256() : state_(new State) {
  Require(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
          "BCryptOpenAlgorithmProvider");
  // No buffer of ours for the hash object: CNG keeps it (Windows 7 and later).
  Require(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0),
          "BCryptCreateHash");
}

void Sha256::Update(const void* data, size_t size) {
  auto bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  // BCryptHashData takes a ULONG count.
  while (size > 0) {
    // Where size_t has 64 bits, 5 GiB goes in as 4,294,967,295 bytes and then 1,073,741,825.
    const ULONG piece = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
    Require(BCryptHashData(state_->hash, bytes, piece, 0), "BCryptHashData");
    bytes += piece;
    size -= piece;
  }
}

Digest Sha256::Finish() {
  Digest digest{};
  Require(BCryptFinishHash(state_->hash, digest.data(), digest.size(), 0), "BCryptFinishHash");
  return digest;
}
#else
struct Sha256::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

namespace {
void Require(int ok, const char* call) {
  // OpenSSL reports success as exactly 1, so 0 and negative results both throw.
  if (ok != 1) throw std::runtime_error(std::string("SHA-256: ") + call + " failed");
}
}  // namespace

Sha256::Sha256() : state_(new State) {
  if (!state_->context) throw std::runtime_error("SHA-256: out of memory");
  Require(EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr), "EVP_DigestInit_ex");
}

void Sha256::Update(const void* data, size_t size) {
  Require(EVP_DigestUpdate(state_->context, data, size), "EVP_DigestUpdate");
}

Digest Sha256::Finish() {
  Digest digest{};
  unsigned int size = 0;
  Require(EVP_DigestFinal_ex(state_->context, digest.data(), &size), "EVP_DigestFinal_ex");
  return digest;
}
#endif

// Defaulted here and not in the header, because unique_ptr can delete State only where the type is
// complete.
Sha256::~Sha256() = default;

std::string HexOf(const Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (std::uint8_t byte : digest) {
    // High half first: 0x3A becomes "3a".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

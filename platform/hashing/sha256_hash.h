// SHA-256 by the system's own cryptographic provider (Windows 7 has SHA-256 in its AES provider),
// fed a piece at a time, so a large file costs no memory.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include "platform/handles/file.h"
#include "platform/platform.h"

class Sha256Hash {
 public:
  Sha256Hash();
  ~Sha256Hash();
  Sha256Hash(const Sha256Hash&) = delete;
  Sha256Hash& operator=(const Sha256Hash&) = delete;
  // 0, or the system's error code.
  DWORD Add(const unsigned char* bytes, DWORD size);
  DWORD Finish(unsigned char (&digest)[kFileDigestSize]);

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTHASH hash_ = 0;
};

// Opens a file on a full path for reading while others go on reading and writing it: a running
// game holds its program open.
HANDLE OpenToDigest(const WideText& path);
// Whether long work's 取消 may stop a reading: never where what was read decides what an
// operation already done did (a read-back).
enum class Stoppable { No, ByCancel };
// The SHA-256 of the rest of an open file. Reading ends early, with ERROR_OPERATION_ABORTED, once
// `stop` is no longer zero, or where it may, at the player's 取消 (kCancelledRefusal). On the
// work thread the reading counts towards the step at work. 0, or the system's error code.
DWORD DigestOfOpenFile(File& file, unsigned char (&digest)[kFileDigestSize],
                       const volatile LONG* stop = nullptr, Stoppable stoppable = Stoppable::No);
// The SHA-256 of a file on a full path; 0, or the system's error code.
DWORD DigestAt(const WideText& path, unsigned char (&digest)[kFileDigestSize],
               Stoppable stoppable = Stoppable::No);

// The SHA-256 of a file beside the program, telling an absent file from one it cannot read, and
// noting which file it read.
#include "platform/files/file_digest.h"

#include <windows.h>

#include "platform/files/file_handle.h"
#include "platform/files/file_operations.h"
#include "platform/files/sha256_hash.h"

namespace {
// The cast comes first because shifting a 32-bit DWORD by 32 is undefined. High 1 and low 5 give
// 4294967301.
ULONGLONG Joined(DWORD high, DWORD low) { return static_cast<ULONGLONG>(high) << 32 | low; }
}  // namespace

// On false, for a directory or unreadable attributes, the stamp is left untouched.
bool StampOf(const WideText& path, FileStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  *stamp = {Joined(data.nFileSizeHigh, data.nFileSizeLow),
            Joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
  return true;
}

DigestResult FileDigestAt(const WideText& path, unsigned char (&digest)[kFileDigestSize],
                          FileStamp* stamp, const volatile LONG* stop) {
  if (!FileExistsAt(path)) return DigestResult::Absent;
  FileHandle file(OpenToDigest(path));
  if (file.get() == INVALID_HANDLE_VALUE) {
    // The file can vanish between the check above and the opening, so these two codes still mean
    // absent.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? DigestResult::Absent
               : DigestResult::Unreadable;
  }
  // Asked of the open handle, not the path, so the stamp describes the very file being hashed even
  // if another takes its name.
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information)) return DigestResult::Unreadable;
  *stamp = {Joined(information.nFileSizeHigh, information.nFileSizeLow),
            Joined(information.ftLastWriteTime.dwHighDateTime,
                   information.ftLastWriteTime.dwLowDateTime)};
  // A non-zero return is a failure. The stamp is already set by then, so it counts only together
  // with Done.
  return DigestOfOpenFile(file.get(), digest, stop) ? DigestResult::Unreadable : DigestResult::Done;
}

// The SHA-256 of a file beside the program, telling an absent file from one it cannot read, and
// noting which file it read.
#include "platform/hashing/file_digest.h"

#include <windows.h>

#include "platform/hashing/sha256_hash.h"
#include "platform/paths/target_state.h"

namespace {
// Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 5 give
// 4294967301.
ULONGLONG Joined(DWORD high, DWORD low) { return static_cast<ULONGLONG>(high) << 32 | low; }
}  // namespace

bool StampOf(const WideText& path, FileStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Looks the file up by path, without opening it; a folder of that name gives false and leaves
  // `stamp` as it was.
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
  File file(OpenToDigest(path));
  if (!file.IsOpen()) {
    const DWORD error = GetLastError();
    // The file can vanish between the check above and the opening, which still counts as absent. A
    // link passes that check but is refused on opening, hence Unreadable.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? DigestResult::Absent
               : DigestResult::Unreadable;
  }
  BY_HANDLE_FILE_INFORMATION information;
  // Taken from the open handle before the first read, so the stamp belongs to the very file being
  // hashed.
  if (!GetFileInformationByHandle(file.get(), &information)) return DigestResult::Unreadable;
  *stamp = {Joined(information.nFileSizeHigh, information.nFileSizeLow),
            Joined(information.ftLastWriteTime.dwHighDateTime,
                   information.ftLastWriteTime.dwLowDateTime)};
  return DigestOfOpenFile(file, digest, stop) ? DigestResult::Unreadable : DigestResult::Done;
}

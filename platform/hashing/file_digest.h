// The SHA-256 of a file by its full path, and what tells that a file is still the one that was
// read.
#pragma once

#include <windows.h>

#include "platform/platform.h"

// A file's size and last-write time: a file rewritten since shows another.
struct FileStamp {
  ULONGLONG size;
  ULONGLONG lastWrite;
  bool operator==(const FileStamp& other) const {
    return size == other.size && lastWrite == other.lastWrite;
  }
};

// The file's stamp now; false when there is no file of that name to look at.
bool StampOf(const WideText& path, FileStamp* stamp);
// Reads the file whole for its SHA-256 and notes its stamp as reading began. Reading ends early,
// Unreadable, once `stop` is no longer zero.
DigestResult FileDigestAt(const WideText& path, unsigned char (&digest)[kFileDigestSize],
                          FileStamp* stamp, const volatile LONG* stop);

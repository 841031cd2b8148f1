// The steps every replacement of a file takes (platform/files/file_operations.cpp), for the
// operations that keep and put back originals too: the same waiting, refusals and temporaries.
#pragma once

#include <windows.h>

#include "platform/files/pure/file_retry.h"
#include "platform/platform.h"

FileOutcome Success();
TargetState StateOf(const WideText& path);
DWORD Succeeded(BOOL done);

// Tries a step on `path` again while another process holds it up; 0 or the last error code.
template <typename Attempt>
DWORD WhileHeld(const WideText& path, Attempt attempt) {
  return TryWhileHeld(
      attempt, [](unsigned milliseconds) { Sleep(milliseconds); }, [&] { return StateOf(path); });
}

// Why opening the target itself for writing would be refused, or 0.
DWORD RewriteRefusal(const WideText& path);
// Deletes the files that `pattern` (a folder's path, `folderLength` characters with its trailing
// separator, then a name with wildcards) finds and whose names `isTemporary` takes for the
// program's temporaries.
template <typename IsTemporary>
void DeleteTemporaries(const WideText& pattern, size_t folderLength, IsTemporary isTemporary) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !isTemporary(entry.cFileName))
      continue;
    WideText stale;
    stale.Append(pattern.c_str(), folderLength).Append(entry.cFileName);
    DeleteFileW(stale.c_str());
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}
// Deletes what interrupted runs left beside the target under the program's temporary names.
void RemoveStaleTemporaries(const WideText& path);
// A new file beside the target under a name no other file has, open for writing.
HANDLE CreateTemporary(const WideText& path, WideText& temporary);
// Moves `from` onto `target` in one step, replacing it, written through before it returns; tried
// again while another process holds the target. 0, or the last error code.
DWORD MoveInPlace(const WideText& from, const WideText& target);
// The complete temporary takes the target's place; one that cannot is deleted.
FileOutcome PutTemporaryInPlace(const WideText& temporary, const WideText& target);
// A step refused by the system, judged by what stands at the target.
FileOutcome Refused(const WideText& path, DWORD error);
// A failed step on the target itself, with who holds it.
FileOutcome TargetFailure(const WideText& path, DWORD error);

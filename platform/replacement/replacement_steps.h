// The steps every replacement of a file takes, for writing a file and for keeping and putting
// back originals alike: the same waiting, refusals and temporaries.
#pragma once

#include <windows.h>

#include "platform/paths/target_state.h"
#include "platform/platform.h"
#include "platform/replacement/pure/file_retry.h"

DWORD Succeeded(BOOL done);

// Tries a step on `path` again while another process holds it up; 0 or the last error code.
template <typename Attempt>
DWORD WhileHeld(const WideText& path, Attempt attempt) {
  return TryWhileHeld(
      attempt, [](unsigned milliseconds) { Sleep(milliseconds); }, [&] { return StateOf(path); });
}

// Why opening the target itself for writing would be refused, or 0.
DWORD RewriteRefusal(const WideText& path);
// Deletes what interrupted runs left beside the target under its own temporary names.
void RemoveStaleTemporaries(const WideText& path);
// Long work's pass begins: each folder is searched for temporaries afresh.
void ForgetFoldersWithoutTemporaries();
// A new file beside the target under a name no other file has, open for writing.
HANDLE CreateTemporary(const WideText& path, WideText& temporary);
// Moves `from` onto `target` in one step, replacing it, written through before it returns; tried
// again while another process holds the target. 0, or the last error code.
DWORD MoveInPlace(const WideText& from, const WideText& target);
// The complete temporary takes the target's place; one that cannot is deleted.
FileOutcome PutTemporaryInPlace(const WideText& temporary, const WideText& target);

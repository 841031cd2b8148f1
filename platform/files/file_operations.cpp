#include "platform/files/file_operations.h"

#include <string.h>
#include <windows.h>

#include "platform/files/failure_reason.h"
#include "platform/files/file_handle.h"
#include "platform/files/holders.h"
#include "platform/files/program_folder.h"
#include "platform/files/pure/path_forms.h"
#include "platform/files/pure/temporary_names.h"
#include "platform/files/replacement_steps.h"
#include "platform/files/within_folder.h"

FileOutcome Success() { return {FileFault::None, Text()}; }

TargetState StateOf(const WideText& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TargetState::Missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TargetState::Directory;
  return attributes & FILE_ATTRIBUTE_READONLY ? TargetState::ReadOnlyFile : TargetState::File;
}

DWORD Succeeded(BOOL done) { return done ? 0 : GetLastError(); }

// A replacement never goes ahead where Windows would not let the file be rewritten (a read-only
// file, a file another process holds open), nor onto a link or a folder.
DWORD RewriteRefusal(const WideText& path) {
  if (const DWORD refusal = WayRefusal(path)) return refusal;
  const TargetState state = StateOf(path);
  if (state == TargetState::Missing) return 0;
  if (state == TargetState::Directory) return kWrongKindRefusal;
  if (state != TargetState::File) return ERROR_ACCESS_DENIED;
  FileHandle probe(OpenWithin(path, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  return probe.get() == INVALID_HANDLE_VALUE ? GetLastError() : 0;
}

namespace {
// Where the bare file name starts in a full path.
size_t NameStart(const WideText& path) { return DirectoryLength(path.c_str()) + 1; }
}  // namespace

// Only files under the target's own temporary names go; anything else in the folder, a link or a
// folder of such a name included, stays as it is.
void RemoveStaleTemporaries(const WideText& path) {
  if (WayRefusal(path)) return;
  const size_t nameStart = NameStart(path);
  WideText pattern;
  pattern.Append(path).Append(L"*.installing");
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !IsTemporaryOf(entry.cFileName, path.c_str() + nameStart))
      continue;
    DeleteWithin(WideText().Append(path.c_str(), nameStart).Append(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

HANDLE CreateTemporary(const WideText& path, WideText& temporary) {
  static unsigned long unique = GetCurrentProcessId() << 16 ^ GetTickCount();
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  for (int tries = 0; tries < 16; ++tries) {
    temporary = TemporaryPath(path, unique++);
    HANDLE file =
        OpenWithin(temporary, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, &inheritable);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE ||
        (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
      return file;
  }
  return INVALID_HANDLE_VALUE;
}

namespace {
// In one request, straight from where the bytes lie.
DWORD WriteBytes(HANDLE file, const unsigned char* bytes, size_t size) {
  if (size == 0) return 0;
  if (size > MAXDWORD) return ERROR_FILE_TOO_LARGE;
  DWORD written = 0;
  if (!WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr)) return GetLastError();
  // A full disk can report success for a short write.
  return written == size ? 0 : ERROR_DISK_FULL;
}

DWORD WriteAndClose(HANDLE file, const unsigned char* bytes, size_t size) {
  DWORD error = WriteBytes(file, bytes, size);
  if (!error) error = Succeeded(FlushFileBuffers(file));
  const DWORD closeError = Succeeded(CloseHandle(file));
  return error ? error : closeError;
}
// 0 when the file holds exactly the bytes; else the system's error code of the read, or
// ERROR_FILE_INVALID when it holds something else.
DWORD ReadBack(const WideText& path, const unsigned char* bytes, size_t size) {
  HANDLE file =
      OpenWithin(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  unsigned char chunk[64 * 1024];  // on the stack: a static one would weigh on the program file
  DWORD error = 0;
  size_t compared = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
      error = GetLastError();
      break;
    }
    if (read == 0) break;
    if (read > size - compared || memcmp(chunk, bytes + compared, read) != 0) {
      error = ERROR_FILE_INVALID;
      break;
    }
    compared += read;
  }
  CloseHandle(file);
  if (!error && compared != size) error = ERROR_FILE_INVALID;
  return error;
}

}  // namespace

FileOutcome Refused(const WideText& path, DWORD error) {
  return FailureOutcome(FileFaultOf(error, StateOf(path)), error);
}

// A failed step on the target itself: a program that holds the file makes it in use, whatever code
// Windows gave (a running program's image is refused with access denied when it is replaced).
FileOutcome TargetFailure(const WideText& path, DWORD error) {
  FileOutcome outcome = Refused(path, error);
  // What stands there, not who holds it, is the fault.
  if (outcome.fault == FileFault::Link || outcome.fault == FileFault::WrongKind) return outcome;
  outcome.holders = WhoHolds(path);
  if (outcome.holders.runningImage || !outcome.holders.programs.empty())
    outcome.fault = FileFault::InUse;
  return outcome;
}

// A file that vanished once it was in place was taken by security software; one that holds other
// bytes was changed.
FileOutcome CheckFileHolds(const WideText& path, const unsigned char* bytes, size_t size) {
  const DWORD error = WhileHeld(path, [&] { return ReadBack(path, bytes, size); });
  if (!error) return Success();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return FailureOutcome(FileFault::Blocked, error);
  if (error == ERROR_FILE_INVALID) return {FileFault::NotAsWritten, Text()};
  return FailureOutcome(error);
}

DWORD MoveInPlace(const WideText& from, const WideText& target) {
  return WhileHeld(target, [&] {
    if (const DWORD refusal = WayRefusal(from)) return refusal;
    if (const DWORD refusal = WayRefusal(target)) return refusal;
    return Succeeded(MoveFileExW(from.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  });
}

FileOutcome PutTemporaryInPlace(const WideText& temporary, const WideText& target) {
  const DWORD error = MoveInPlace(temporary, target);
  if (!error) return Success();
  DeleteWithin(temporary);
  return TargetFailure(target, error);
}

bool FileExistsAt(const WideText& path) {
  if (LinkOnTheWay(path)) return true;
  const TargetState state = StateOf(path);
  return state == TargetState::File || state == TargetState::ReadOnlyFile;
}

FileOutcome DeleteFileAt(const WideText& path) {
  RemoveStaleTemporaries(path);
  const DWORD error = WhileHeld(path, [&] { return DeleteWithin(path); });
  return error ? TargetFailure(path, error) : Success();
}

FileOutcome WriteWholeFile(const WideText& path, const unsigned char* bytes, size_t size) {
  if (path.empty()) return FailureOutcome(ERROR_INVALID_NAME);
  RemoveStaleTemporaries(path);
  DWORD error = WhileHeld(path, [&] { return RewriteRefusal(path); });
  if (error) return TargetFailure(path, error);

  WideText temporary;
  HANDLE file = CreateTemporary(path, temporary);
  if (file == INVALID_HANDLE_VALUE) return Refused(path, GetLastError());
  error = WriteAndClose(file, bytes, size);
  if (error) {
    DeleteWithin(temporary);
    return FailureOutcome(error);
  }
  FileOutcome placed = PutTemporaryInPlace(temporary, path);
  if (placed.failed()) return placed;
  return CheckFileHolds(path, bytes, size);
}

bool FileExistsBesideProgram(const char* name) { return FileExistsAt(PathBesideProgram(name)); }

FileOutcome WriteFileBesideProgram(const char* name, const unsigned char* bytes, size_t size) {
  return WriteWholeFile(PathBesideProgram(name), bytes, size);
}

FileOutcome DeleteFileBesideProgram(const char* name) {
  return DeleteFileAt(PathBesideProgram(name));
}

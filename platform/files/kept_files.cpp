// The originals that installation keeps in a folder beside the program, and their way back: each
// copy is streamed to a temporary file, flushed and put in place in one step, as every write is;
// putting a copy back is one rename on the same volume, refused where a write would be.
#include "platform/files/kept_files.h"

#include <string.h>
#include <windows.h>

#include "platform/files/failure_reason.h"
#include "platform/files/file_handle.h"
#include "platform/files/file_operations.h"
#include "platform/files/program_folder.h"
#include "platform/files/replacement_steps.h"
#include "platform/files/sha256_hash.h"

namespace {
// The most a text file read whole may hold: the record is a few lines.
constexpr DWORD kMostTextBytes = 64 * 1024;

bool IsNotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsFolder(const WideText& path) { return StateOf(path) == TargetState::Directory; }

// Access denied on a folder is its parent's protection: only an administrator may change it.
FileOutcome FolderRefused(DWORD error) {
  return FailureOutcome(FileFaultOf(error, TargetState::Missing), error);
}

// Reads `from` to its end into `to`, hashing what passes; then flushes and closes `to`.
DWORD CopyContent(HANDLE from, FileHandle& to, unsigned char (&digest)[kFileDigestSize]) {
  Sha256Hash hash;
  unsigned char chunk[64 * 1024];
  for (;;) {
    DWORD read = 0, written = 0;
    if (!ReadFile(from, chunk, sizeof chunk, &read, nullptr)) return GetLastError();
    if (read == 0) break;
    if (!WriteFile(to.get(), chunk, read, &written, nullptr)) return GetLastError();
    // A full disk can report success for a short write.
    if (written != read) return ERROR_DISK_FULL;
    if (const DWORD error = hash.Add(chunk, read)) return error;
  }
  if (const DWORD error = hash.Finish(digest)) return error;
  if (!FlushFileBuffers(to.get())) return GetLastError();
  return to.Close();
}

// Once in place, the file is read back: one that vanished was taken by security software, one
// with another digest was changed.
FileOutcome CheckFileHasDigest(const WideText& path,
                               const unsigned char (&digest)[kFileDigestSize]) {
  unsigned char found[kFileDigestSize];
  const DWORD error = WhileHeld(path, [&] { return DigestAt(path, found); });
  if (IsNotFound(error)) return FailureOutcome(FileFault::Blocked, error);
  if (error) return FailureOutcome(error);
  if (memcmp(found, digest, kFileDigestSize) != 0) return {FileFault::NotAsWritten, Text()};
  return Success();
}
}  // namespace

FileOutcome ReadFileContentAt(const WideText& path, FileContent& content) {
  content = {};
  if (!FileExistsAt(path)) return Success();
  const DWORD error = WhileHeld(path, [&] { return DigestAt(path, content.digest); });
  if (IsNotFound(error)) return Success();
  if (error) return TargetFailure(path, error);
  content.present = true;
  return Success();
}

FileOutcome CreateFolderAt(const WideText& path) {
  if (CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path)) return Success();
  return FolderRefused(GetLastError());
}

namespace {
// In the program's own folder of originals, every name ending in ".installing" is one of its
// temporaries.
void RemoveTemporariesIn(const WideText& folder) {
  WideText pattern;
  pattern.Append(folder).Append(L"\\*.installing");
  DeleteTemporaries(pattern, folder.length() + 1, [](const wchar_t*) { return true; });
}
}  // namespace

FileOutcome RemoveFolderAt(const WideText& path) {
  if (!IsFolder(path)) return Success();
  RemoveTemporariesIn(path);
  const DWORD error = WhileHeld(path, [&] { return Succeeded(RemoveDirectoryW(path.c_str())); });
  if (!error || error == ERROR_DIR_NOT_EMPTY || IsNotFound(error)) return Success();
  return FolderRefused(error);
}

FileOutcome CopyWholeFile(const WideText& source, const WideText& copy,
                          unsigned char (&digest)[kFileDigestSize]) {
  RemoveStaleTemporaries(copy);
  DWORD error = WhileHeld(copy, [&] { return RewriteRefusal(copy); });
  if (error) return TargetFailure(copy, error);
  FileHandle from(INVALID_HANDLE_VALUE);
  error = WhileHeld(source, [&] {
    from.Reset(OpenToDigest(source));
    return from.get() == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  if (error) return TargetFailure(source, error);

  WideText temporary;
  FileHandle to(CreateTemporary(copy, temporary));
  if (to.get() == INVALID_HANDLE_VALUE) return Refused(copy, GetLastError());
  error = CopyContent(from.get(), to, digest);
  if (error) {
    to.Close();
    DeleteFileW(temporary.c_str());
    return FailureOutcome(error);
  }
  FileOutcome placed = PutTemporaryInPlace(temporary, copy);
  if (placed.failed()) return placed;
  return CheckFileHasDigest(copy, digest);
}

FileOutcome MoveWholeFile(const WideText& source, const WideText& target,
                          const unsigned char (&digest)[kFileDigestSize]) {
  // Only the file that was kept goes back: anything else in its place is no original.
  unsigned char held[kFileDigestSize];
  DWORD error = WhileHeld(source, [&] { return DigestAt(source, held); });
  if (error) return TargetFailure(source, error);
  if (memcmp(held, digest, kFileDigestSize) != 0) return {FileFault::NotAsWritten, Text()};
  error = WhileHeld(target, [&] { return RewriteRefusal(target); });
  if (error) return TargetFailure(target, error);
  error = MoveInPlace(source, target);
  if (error) return TargetFailure(target, error);
  return CheckFileHasDigest(target, digest);
}

FileOutcome ReadTextFileAt(const WideText& path, Text& text) {
  text = Text();
  FileHandle file(INVALID_HANDLE_VALUE);
  DWORD error = WhileHeld(path, [&] {
    file.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return file.get() == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  if (IsNotFound(error)) return Success();
  if (error) return TargetFailure(path, error);
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kMostTextBytes)
    return FailureOutcome(ERROR_FILE_TOO_LARGE);
  DWORD read = 0;
  char* bytes = text.Extend(size);
  if (size && !ReadFile(file.get(), bytes, size, &read, nullptr)) error = GetLastError();
  text.Truncate(read);
  return error ? FailureOutcome(error) : Success();
}

FileOutcome ReadFileContentBesideProgram(const char* name, FileContent& content) {
  return ReadFileContentAt(PathBesideProgram(name), content);
}

bool FolderExistsBesideProgram(const char* name) { return IsFolder(PathBesideProgram(name)); }

FileOutcome CreateFolderBesideProgram(const char* name) {
  return CreateFolderAt(PathBesideProgram(name));
}

FileOutcome RemoveFolderBesideProgram(const char* name) {
  return RemoveFolderAt(PathBesideProgram(name));
}

FileOutcome CopyFileBesideProgram(const char* source, const char* copy,
                                  unsigned char (&digest)[kFileDigestSize]) {
  return CopyWholeFile(PathBesideProgram(source), PathBesideProgram(copy), digest);
}

FileOutcome MoveFileBesideProgram(const char* source, const char* target,
                                  const unsigned char (&digest)[kFileDigestSize]) {
  return MoveWholeFile(PathBesideProgram(source), PathBesideProgram(target), digest);
}

FileOutcome ReadTextFileBesideProgram(const char* name, Text& text) {
  return ReadTextFileAt(PathBesideProgram(name), text);
}

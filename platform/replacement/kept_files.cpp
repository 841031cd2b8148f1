// The originals that installation keeps in a folder beside the program, and their way back: each
// copy is streamed to a temporary file, flushed and put in place in one step, as every write is;
// putting a copy back is one rename on the same volume, refused where a write would be.
#include "platform/replacement/kept_files.h"

#include <string.h>
#include <windows.h>

#include "format/originals_record_lines.h"
#include "platform/failures/failure_reason.h"
#include "platform/failures/pure/system_errors.h"
#include "platform/handles/file.h"
#include "platform/hashing/sha256_hash.h"
#include "platform/paths/target_state.h"
#include "platform/paths/within_folder.h"
#include "platform/replacement/replacement_steps.h"
#include "platform/work/work.h"

namespace {
// The most a text file read whole may hold: the record of originals, whose bound the release kit
// keeps too.
constexpr DWORD kMostTextBytes = kMostRecordBytes;

bool IsNotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsFolder(const WideText& path) { return StateOf(path) == TargetState::Directory; }

// Access denied on a folder is its parent's protection: only an administrator may change it.
FileOutcome FolderRefused(DWORD error) {
  return FailureOutcome(FileFaultOf(error, TargetState::Missing), error);
}

// Reads `from` to its end into `to`, hashing what passes; then flushes and closes `to`. The
// player's 取消 stops it between two pieces.
DWORD CopyContent(File& from, File& to, unsigned char (&digest)[kFileDigestSize]) {
  Sha256Hash hash;
  LARGE_INTEGER size;
  const uint64_t total =
      GetFileSizeEx(from.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  uint64_t done = 0;
  const DWORD error = ReadPieces(from, [&](const unsigned char* piece, DWORD length) -> DWORD {
    if (done && WorkCancelled()) return kCancelledRefusal;
    if (const DWORD error = to.WriteFull(piece, length)) return error;
    done += length;
    CountStepDone(done, total);
    return hash.Add(piece, length);
  });
  if (error) return error;
  if (const DWORD error = hash.Finish(digest)) return error;
  if (const DWORD error = to.Flush()) return error;
  return to.Close();
}

// Once in place, the file is read back: one that vanished was taken by security software, one
// with another digest was changed.
FileOutcome CheckFileHasDigest(const WideText& path,
                               const unsigned char (&digest)[kFileDigestSize]) {
  unsigned char found[kFileDigestSize];
  const DWORD error = WhileHeld(path, [&] { return DigestAt(path, found); });
  if (IsNotFound(error)) return FailureOutcome(FileFault::Blocked, error);
  if (error) return FailureOn(path, error);
  if (memcmp(found, digest, kFileDigestSize) != 0) return {FileFault::NotAsWritten, Text()};
  return Success();
}
}  // namespace

FileOutcome ReadFileContentAt(const WideText& path, FileContent& content) {
  content = {};
  if (const DWORD refusal = WayRefusal(path)) return Refused(path, refusal);
  if (!FileExistsAt(path)) return Success();
  const DWORD error =
      WhileHeld(path, [&] { return DigestAt(path, content.digest, Stoppable::ByCancel); });
  if (IsNotFound(error)) return Success();
  if (error) return TargetFailure(path, error);
  content.present = true;
  return Success();
}

FileOutcome CreateFolderAt(const WideText& path) {
  if (const DWORD refusal = WayRefusal(path)) return Refused(path, refusal);
  if (CreateDirectoryW(path.c_str(), nullptr)) return Success();
  const DWORD error = GetLastError();
  // What stands there now may have come meanwhile.
  if (const DWORD refusal = WayRefusal(path)) return Refused(path, refusal);
  const TargetState state = StateOf(path);
  if (state == TargetState::Directory) return Success();
  if (state != TargetState::Missing) return FailureOutcome(kWrongKindRefusal);
  return FolderRefused(error);
}

FileOutcome RemoveFolderAt(const WideText& path) {
  if (const DWORD refusal = WayRefusal(path)) return Refused(path, refusal);
  const TargetState state = StateOf(path);
  if (state == TargetState::Missing) return Success();
  if (state != TargetState::Directory) return FailureOutcome(kWrongKindRefusal);
  const DWORD error = WhileHeld(path, [&] { return Succeeded(RemoveDirectoryW(path.c_str())); });
  if (!error || error == ERROR_DIR_NOT_EMPTY || IsNotFound(error)) return Success();
  return FolderRefused(error);
}

FileOutcome CopyWholeFile(const WideText& source, const WideText& copy,
                          unsigned char (&digest)[kFileDigestSize]) {
  if (const DWORD refusal = WayRefusal(source)) return SourceFailure(source, refusal);
  if (const DWORD refusal = WayRefusal(copy)) return Refused(copy, refusal);
  RemoveStaleTemporaries(copy);
  DWORD error = WhileHeld(copy, [&] { return RewriteRefusal(copy); });
  if (error) return TargetFailure(copy, error);
  File from;
  error = WhileHeld(source, [&] {
    from.Reset(OpenToDigest(source));
    return from.IsOpen() ? 0 : GetLastError();
  });
  if (error) return SourceFailure(source, error);

  WideText temporary;
  File to(CreateTemporary(copy, temporary));
  if (!to.IsOpen()) return Refused(copy, GetLastError());
  error = CopyContent(from, to, digest);
  if (error) {
    to.Close();
    DeleteWithin(temporary);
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
  DWORD error = WhileHeld(source, [&] { return DigestAt(source, held, Stoppable::ByCancel); });
  if (IsNotFound(error)) return {FileFault::KeptCopyMissing, Text()};
  if (error) return SourceFailure(source, error);
  if (memcmp(held, digest, kFileDigestSize) != 0) return {FileFault::KeptCopyChanged, Text()};
  error = WhileHeld(target, [&] { return RewriteRefusal(target); });
  if (error) return TargetFailure(target, error);
  error = MoveInPlace(source, target);
  if (error) return TargetFailure(target, error);
  return CheckFileHasDigest(target, digest);
}

FileOutcome ReadTextFileAt(const WideText& path, Text& text) {
  text = Text();
  if (const DWORD refusal = WayRefusal(path)) return Refused(path, refusal);
  if (IsFolder(path)) return FailureOutcome(kWrongKindRefusal);
  File file;
  DWORD error = WhileHeld(path, [&] {
    file.Reset(
        OpenWithin(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
    return file.IsOpen() ? 0 : GetLastError();
  });
  if (IsNotFound(error)) return Success();
  if (error) return TargetFailure(path, error);
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE) return FailureOutcome(GetLastError());
  // It cannot be the program's record.
  if (size > kMostTextBytes) return {FileFault::Damaged, Text()};
  size_t read = 0;
  error = file.ReadFull(text.Extend(size), size, &read);
  text.Truncate(read);
  return error ? FailureOutcome(error) : Success();
}

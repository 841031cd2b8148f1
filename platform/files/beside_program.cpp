// The seam's operations on the files beside the program: each takes its file's name to a full
// path (PathBesideProgram) and hands it to the room that does the work.
#include "platform/hashing/digest_ahead.h"
#include "platform/hashing/file_digest.h"
#include "platform/paths/program_folder.h"
#include "platform/paths/target_state.h"
#include "platform/platform.h"
#include "platform/replacement/file_operations.h"
#include "platform/replacement/kept_files.h"
#include "platform/replacement/replacement_steps.h"

bool FileExistsBesideProgram(const char* name) { return FileExistsAt(PathBesideProgram(name)); }

FileOutcome WriteFileBesideProgram(const char* name, const unsigned char* bytes, size_t size) {
  return WriteWholeFile(PathBesideProgram(name), bytes, size);
}

FileOutcome DeleteFileBesideProgram(const char* name) {
  return DeleteFileAt(PathBesideProgram(name));
}

void SweepTemporariesBesideProgram(const char* name) {
  RemoveStaleTemporaries(PathBesideProgram(name));
}

// The name goes along with the path because FileDigestBesideProgram later asks for the result by
// name: both calls must spell it alike.
void PrepareFileDigestBesideProgram(const char* name) {
  StartDigestAhead(name, PathBesideProgram(name));
}

// Uses the digest prepared by PrepareFileDigestBesideProgram if TakeDigestAhead hands it over;
// otherwise reads the file here, on the calling thread, so the caller waits for the whole read.
// Preparing is therefore optional.
DigestResult FileDigestBesideProgram(const char* name, unsigned char (&digest)[kFileDigestSize]) {
  if (TakeDigestAhead(name, digest)) return DigestResult::Done;
  FileStamp stamp;
  // The stop flag FileDigestAt wants. It stays 0, so nothing cuts this read short, and the stamp
  // is filled only to be dropped.
  const LONG goOn = 0;
  return FileDigestAt(PathBesideProgram(name), digest, &stamp, &goOn);
}

FileOutcome ReadFileContentBesideProgram(const char* name, FileContent& content) {
  return ReadFileContentAt(PathBesideProgram(name), content);
}

bool FolderExistsBesideProgram(const char* name) { return FolderExistsAt(PathBesideProgram(name)); }

FileOutcome CreateFolderBesideProgram(const char* name) {
  return CreateFolderAt(PathBesideProgram(name));
}

FileOutcome RemoveFolderBesideProgram(const char* name) {
  return RemoveFolderAt(PathBesideProgram(name));
}

// The digest array is passed on writable, for CopyWholeFile to fill; MoveFileBesideProgram takes
// its digest as const, an input the caller must already have.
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

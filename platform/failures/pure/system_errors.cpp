#include "platform/failures/pure/system_errors.h"

namespace {
constexpr unsigned long kAccessDenied = 5;  // ERROR_ACCESS_DENIED

enum class Passes { Never, Always, OnWritableFile };

struct Meaning {
  unsigned long code;
  FileFault fault;
  Passes passes;
};

const Meaning kMeanings[] = {
    {32, FileFault::InUse, Passes::Always},  // ERROR_SHARING_VIOLATION
    {33, FileFault::InUse, Passes::Always},  // ERROR_LOCK_VIOLATION
    // ERROR_ACCESS_DENIED: also what a file pending deletion or held by a scanner gives, which a
    // read-only file, a directory or a protected folder never stop giving.
    {kAccessDenied, FileFault::DeniedOrReadOnly, Passes::OnWritableFile},
    {19, FileFault::DeniedOrReadOnly, Passes::Never},  // ERROR_WRITE_PROTECT
    {39, FileFault::DiskFull, Passes::Never},          // ERROR_HANDLE_DISK_FULL
    {112, FileFault::DiskFull, Passes::Never},         // ERROR_DISK_FULL
    {225, FileFault::Blocked, Passes::Never},          // ERROR_VIRUS_INFECTED
    {226, FileFault::Blocked, Passes::Never},          // ERROR_VIRUS_DELETED
    {kLinkRefusal, FileFault::Link, Passes::Never},
    {kWrongKindRefusal, FileFault::WrongKind, Passes::Never},
    {kNotAFileRefusal, FileFault::NotAFile, Passes::Never},
    {kCancelledRefusal, FileFault::Cancelled, Passes::Never},
};

const Meaning* MeaningOf(unsigned long systemError) {
  for (const Meaning& meaning : kMeanings)
    if (meaning.code == systemError) return &meaning;
  return nullptr;
}
}  // namespace

FileFault FileFaultOf(unsigned long systemError) {
  const Meaning* meaning = MeaningOf(systemError);
  return meaning ? meaning->fault : FileFault::Other;
}

FileFault FileFaultOf(unsigned long systemError, TargetState target) {
  // A pipe or a device refuses whatever is done to it as a file, with whatever code.
  if (target == TargetState::NotAFile && systemError != kCancelledRefusal)
    return FileFault::NotAFile;
  const bool writable = target == TargetState::File || target == TargetState::Missing;
  return systemError == kAccessDenied && writable ? FileFault::Protected : FileFaultOf(systemError);
}

// Code 32 gives true for whatever target, code 112 false. Code 5 gives true for File yet false for
// Missing, though FileFaultOf calls both Protected.
bool MayPassBySelf(unsigned long systemError, TargetState target) {
  const Meaning* meaning = MeaningOf(systemError);
  if (!meaning) return false;
  return meaning->passes == Passes::Always ||
         (meaning->passes == Passes::OnWritableFile && target == TargetState::File);
}

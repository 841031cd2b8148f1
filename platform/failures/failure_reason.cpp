#include "platform/failures/failure_reason.h"

#include <windows.h>

#include "platform/failures/holders.h"
#include "platform/failures/pure/system_errors.h"
#include "platform/paths/target_state.h"
#include "platform/paths/within_folder.h"
#include "platform/text/utf16.h"

namespace {
// The system's words with its error number, which reads the same on a screenshot from any
// system: "拒绝访问。（错误代码 5）"; the number alone where the system has no words.
Text DescribeSystemError(DWORD error) {
  wchar_t description[512];
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     description, sizeof description / sizeof description[0] - 32, nullptr);
  // The system's texts end in a line break that the message box would show as a blank line.
  while (length > 0 && (description[length - 1] == L'\r' || description[length - 1] == L'\n' ||
                        description[length - 1] == L' '))
    --length;
  length += wsprintfW(description + length, length ? L"（错误代码 %lu）" : L"错误代码 %lu", error);
  return Narrow(description, length);
}

// The program's own faults: the system has no words for them.
bool HasNoSystemWords(FileFault fault) {
  return fault == FileFault::Link || fault == FileFault::WrongKind ||
         fault == FileFault::NotAFile || fault == FileFault::Damaged ||
         fault == FileFault::NotAsWritten || fault == FileFault::Cancelled;
}

// What stands there is the fault, not who holds it.
bool IsWhatStandsThere(FileFault fault) {
  return fault == FileFault::Link || fault == FileFault::WrongKind || fault == FileFault::NotAFile;
}

// A folder on the way is named itself: the player acts on it, not on the file below.
FileOutcome NamingWhatStands(const WideText& path, FileOutcome outcome) {
  if (!IsWhatStandsThere(outcome.fault)) return outcome;
  const size_t end = FaultEnd(path);
  if (end < path.length()) outcome.at = NameBelowProgramFolder(path, end);
  return outcome;
}
}  // namespace

FileOutcome Success() { return {FileFault::None, Text()}; }

FileOutcome FailureOutcome(unsigned long systemError) {
  return FailureOutcome(FileFaultOf(systemError), systemError);
}

FileOutcome FailureOutcome(FileFault fault, unsigned long systemError) {
  if (HasNoSystemWords(fault)) return {fault, Text()};
  return {fault, DescribeSystemError(systemError)};
}

FileOutcome FailureOn(const WideText& path, unsigned long systemError) {
  return NamingWhatStands(path, FailureOutcome(systemError));
}

FileOutcome Refused(const WideText& path, unsigned long systemError) {
  return NamingWhatStands(path,
                          FailureOutcome(FileFaultOf(systemError, StateOf(path)), systemError));
}

// A program that holds the file makes it in use, whatever code Windows gave (a running program's
// image is refused with access denied when it is replaced).
FileOutcome TargetFailure(const WideText& path, unsigned long systemError) {
  FileOutcome outcome = Refused(path, systemError);
  // What stands there, not who holds it, is the fault; or the player stopped the work.
  if (IsWhatStandsThere(outcome.fault) || outcome.fault == FileFault::Cancelled) return outcome;
  outcome.holders = WhoHolds(path);
  if (outcome.holders.runningImage || !outcome.holders.programs.empty())
    outcome.fault = FileFault::InUse;
  return outcome;
}

FileOutcome SourceFailure(const WideText& source, unsigned long systemError) {
  FileOutcome outcome = TargetFailure(source, systemError);
  if (outcome.at.empty()) outcome.at = NameBelowProgramFolder(source, source.length());
  return outcome;
}

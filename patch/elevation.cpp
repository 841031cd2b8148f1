/*
 * Carries a failed operation across to an elevated copy of the program and brings the outcome
 * back. DoAsAdministrator turns the request into a command line with ArgumentsOf; in the new
 * process RunElevated reads it with ParseArguments, does the work and replies through AnswerOf and
 * an exit code, which DoAsAdministrator reads with FaultsOf. Files travel only as payload numbers
 * and faults as letters, so both processes must carry the same payloads in the same order.
 */
#include "patch/elevation.h"

#include <string.h>

#include <initializer_list>

#include "payloads/release.h"

namespace {
const char kInstallWords[] = "--elevated install";
const char kRemoveWords[] = "--elevated remove";
constexpr char kFirstFaultLetter = 'a';

bool IsFault(int value) { return value >= 0 && value <= static_cast<int>(FileFault::Other); }

// Whether this release ever asks an elevated run for the request: its removal without originals
// kept touches only what goes with the patch.
bool AskedForByThisRelease(const ElevatedRequest& request) {
  // Stays false when no file is chosen, so a request for nothing is refused too.
  bool any = false;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (!request.files.chosen[i]) continue;
    any = true;
    if (request.operation == PayloadOperation::Remove && !CurrentRelease().originalsFolder &&
        !InstalledPayload(i).goesOnRemoval)
      return false;
  }
  return any;
}

// Reads "N" or "N-M" (numbers of payloads this release carries) into the choice.
bool ReadNumbers(const char* words, PayloadChoice& choice) {
  const int count = InstalledPayloadCount();
  for (const char* at = words; *at;) {
    if (*at++ != ' ') return false;
    int first = -1, last = -1;
    // The first pass reads N, the second M, and the second is reached only over a '-'. `last`
    // keeps -1 for a lone number.
    for (int* number : {&first, &last}) {
      if (*at < '0' || *at > '9') return false;
      *number = 0;
      while (*at >= '0' && *at <= '9') {
        *number = *number * 10 + (*at++ - '0');
        // Checked after each digit, so a long string of digits is refused before the value can
        // overflow, and every number accepted is a valid payload index.
        if (*number >= count) return false;
      }
      if (*at != '-' || number == &last) break;
      ++at;
    }
    if (last < 0) last = first;
    if (last < first) return false;
    for (int i = first; i <= last; ++i) choice.chosen[i] = true;
  }
  return true;
}
}  // namespace

Text ArgumentsOf(const ElevatedRequest& request) {
  Text arguments(request.operation == PayloadOperation::Install ? kInstallWords : kRemoveWords);
  const int count = InstalledPayloadCount();
  for (int i = 0; i < count; ++i) {
    if (!request.files.chosen[i]) continue;
    int last = i;
    while (last + 1 < count && request.files.chosen[last + 1]) ++last;
    arguments.Append(" ");
    arguments.AppendDecimal(static_cast<unsigned long>(i));
    // Two neighbours are written singly: 3 and 4 give " 3 4", while 5 to 9 give " 5-9". Setting
    // `i` to the end of the run keeps its files from being written again.
    if (last - i >= 2) {
      arguments.Append("-");
      arguments.AppendDecimal(static_cast<unsigned long>(last));
      i = last;
    }
  }
  return arguments;
}

bool ParseArguments(const char* arguments, ElevatedRequest& request) {
  // Parsed into a copy, so the caller's request is unchanged when the arguments are refused, even
  // if some numbers were already read.
  ElevatedRequest candidate = {PayloadOperation::Install, {}};
  const size_t installLength = sizeof kInstallWords - 1, removeLength = sizeof kRemoveWords - 1;
  const char* numbers;
  if (strncmp(arguments, kInstallWords, installLength) == 0) {
    numbers = arguments + installLength;
  } else if (strncmp(arguments, kRemoveWords, removeLength) == 0) {
    candidate.operation = PayloadOperation::Remove;
    numbers = arguments + removeLength;
  } else {
    // Writing the request out again refuses other spellings of the same choice, such as "0-1" for
    // "0 1", "00" for "0" or a repeated number. A change to what ArgumentsOf writes must therefore
    // be matched in ReadNumbers.
    return false;
  }
  // Exactly one of the command lines ArgumentsOf makes, word for word.
  if (!ReadNumbers(numbers, candidate.files) || !AskedForByThisRelease(candidate) ||
      strcmp(ArgumentsOf(candidate).c_str(), arguments) != 0)
    return false;
  request = candidate;
  return true;
}

Text AnswerOf(const ElevatedRequest& request, const PayloadOutcome (&outcomes)[kMaxPayloads]) {
  Text answer;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (!request.files.chosen[i]) continue;
    const char letter =
        static_cast<char>(kFirstFaultLetter + static_cast<int>(outcomes[i].outcome.fault));
    answer.Append(&letter, 1);
  }
  return answer;
}

bool FaultsOf(const char* answer, const ElevatedRequest& request,
              FileFault (&faults)[kMaxPayloads]) {
  const char* letter = answer;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (!request.files.chosen[i]) continue;
    // An answer that is too short stops here: its terminating zero lies below 'a', so the pointer
    // never moves past the end.
    if (!IsFault(*letter - kFirstFaultLetter)) return false;
    faults[i] = static_cast<FileFault>(*letter++ - kFirstFaultLetter);
  }
  // Letters left over mean the answer belongs to some other request.
  return *letter == 0;
}

void RunElevated(const char* arguments) {
  static ElevatedRequest request;
  if (!ParseArguments(arguments, request)) EndProcess(kArgumentsRefused);
  InitialiseRuntime();
  // Both refusals come before DoOnPayloads, so a refused run has changed no payload file.
  if (!FileExistsBesideProgram(CurrentRelease().marker)) EndProcess(kNotInGameFolder);
  static PayloadOutcome outcomes[kMaxPayloads];
  DoOnPayloads(request.operation, request.files, outcomes);
  bool failed = false;
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    failed = failed || (request.files.chosen[i] && outcomes[i].failed());
  // The answer has to be handed over first, since EndProcess does not return.
  AnswerElevatedRequest(AnswerOf(request, outcomes).c_str());
  EndProcess(failed ? kElevatedSomeFailed : kElevatedDone);
}

bool DoAsAdministrator(const ElevatedRequest& request, PayloadOutcome (&outcomes)[kMaxPayloads]) {
  const ElevatedRun run = RunAsAdministrator(ArgumentsOf(request).c_str());
  if (!run.ran) return false;
  // These zeroes are the result when the run ends with kElevatedDone, as its answer is then not
  // read.
  FileFault faults[kMaxPayloads] = {};
  // A run that ended otherwise (it crashed, say) did who knows what: every file counts as failed.
  const bool known =
      run.exitCode == kElevatedDone ||
      (run.exitCode == kElevatedSomeFailed && FaultsOf(run.answer.c_str(), request, faults));
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (!request.files.chosen[i]) continue;
    const FileFault fault = known ? faults[i] : FileFault::Other;
    // Clears whatever an earlier attempt left in this slot, so that old details are not reported
    // with the new fault. Files outside the request keep their outcomes.
    outcomes[i] = PayloadOutcome();
    outcomes[i].outcome = {fault,
                           Text(fault == FileFault::None ? "" : "以管理员身份运行时也未能完成。")};
    outcomes[i].file = Text(InstalledPayload(i).fileName);
  }
  return true;
}

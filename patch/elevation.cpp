#include "patch/elevation.h"

#include <string.h>

#include "payloads/release.h"

namespace {
const char* const kFileWords[kInstalledPayloadCount] = {"archive", "game-executable"};
constexpr int kBitsPerFile = 4;
constexpr unsigned long kFaultMask = (1ul << kBitsPerFile) - 1;

bool IsFault(unsigned long value) { return value <= static_cast<unsigned long>(FileFault::Other); }

// Every request an elevated run takes: installing or removing any non-empty set of the payloads,
// each in turn.
bool NextRequest(int index, ElevatedRequest& request) {
  constexpr int kSets = (1 << kInstalledPayloadCount) - 1;
  if (index >= 2 * kSets) return false;
  request.operation = index < kSets ? PayloadOperation::Install : PayloadOperation::Remove;
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    request.files[i] = ((index % kSets + 1) >> i) & 1;
  return true;
}

// Whether this release ever asks an elevated run for the request: its removal may not.
bool AskedForByThisRelease(const ElevatedRequest& request) {
  if (request.operation == PayloadOperation::Install || CurrentRelease().originalsFolder)
    return true;
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (request.files[i] != InstalledPayload(i).goesOnRemoval) return false;
  return true;
}

}  // namespace

Text ArgumentsOf(const ElevatedRequest& request) {
  Text arguments("--elevated ");
  arguments.Append(request.operation == PayloadOperation::Install ? "install" : "remove");
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (request.files[i]) arguments.Append(" ").Append(kFileWords[i]);
  return arguments;
}

bool ParseArguments(const char* arguments, ElevatedRequest& request) {
  // Exactly one of the command lines ArgumentsOf makes, word for word.
  ElevatedRequest candidate;
  for (int index = 0; NextRequest(index, candidate); ++index) {
    if (!AskedForByThisRelease(candidate) || strcmp(ArgumentsOf(candidate).c_str(), arguments) != 0)
      continue;
    request = candidate;
    return true;
  }
  return false;
}

unsigned long ExitCodeOf(const FileFault (&faults)[kInstalledPayloadCount]) {
  unsigned long code = 0;
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    code |= static_cast<unsigned long>(faults[i]) << (kBitsPerFile * i);
  return code;
}

bool FaultsOf(unsigned long exitCode, FileFault (&faults)[kInstalledPayloadCount]) {
  if (exitCode >> (kBitsPerFile * kInstalledPayloadCount)) return false;
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    const unsigned long value = (exitCode >> (kBitsPerFile * i)) & kFaultMask;
    if (!IsFault(value)) return false;
    faults[i] = static_cast<FileFault>(value);
  }
  return true;
}

void RunElevated(const char* arguments) {
  ElevatedRequest request;
  if (!ParseArguments(arguments, request)) EndProcess(kArgumentsRefused);
  InitialiseRuntime();
  if (!FileExistsBesideProgram(CurrentRelease().marker)) EndProcess(kNotInGameFolder);
  FileFault faults[kInstalledPayloadCount] = {};
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (request.files[i]) faults[i] = DoOnPayload(request.operation, i).outcome.fault;
  EndProcess(ExitCodeOf(faults));
}

bool DoAsAdministrator(const ElevatedRequest& request,
                       PayloadOutcome (&outcomes)[kInstalledPayloadCount]) {
  const ElevatedRun run = RunAsAdministrator(ArgumentsOf(request).c_str());
  if (!run.ran) return false;
  FileFault faults[kInstalledPayloadCount];
  const bool known = FaultsOf(run.exitCode, faults);
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    if (!request.files[i]) continue;
    const FileFault fault = known ? faults[i] : FileFault::Other;
    outcomes[i].outcome = {fault,
                           Text(fault == FileFault::None ? "" : "以管理员身份运行时也未能完成。")};
    outcomes[i].file = Text(InstalledPayload(i).fileName);
  }
  return true;
}

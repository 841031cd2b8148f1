#include "patch/retries.h"

#include <string.h>

#include "patch/failure_report.h"
#include "platform/platform.h"

namespace {
// A fault that stopped more than one file at the same place (the record of originals, say) is told
// once.
bool ToldBefore(int index, const PayloadOutcome (&outcomes)[kInstalledPayloadCount],
                const bool (&failed)[kInstalledPayloadCount]) {
  const PayloadOutcome& outcome = outcomes[index];
  for (int i = 0; i < index; ++i)
    if (failed[i] && outcomes[i].outcome.fault == outcome.outcome.fault &&
        strcmp(outcomes[i].file.c_str(), outcome.file.c_str()) == 0 &&
        strcmp(outcomes[i].outcome.reason.c_str(), outcome.outcome.reason.c_str()) == 0)
      return true;
  return false;
}

void DoPending(PayloadOperation operation, const bool (&pending)[kInstalledPayloadCount],
               PayloadOutcome (&outcomes)[kInstalledPayloadCount]) {
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (pending[i]) outcomes[i] = DoOnPayload(operation, i);
}
}  // namespace

bool DoWithRetries(PayloadOperation operation, const char* lead, const char* caption,
                   PayloadOutcome (&outcomes)[kInstalledPayloadCount]) {
  ElevatedRequest request = {operation, {true, true}};
  DoPending(operation, request.files, outcomes);
  for (;;) {
    Text failures;
    bool protectedFolder = false;
    for (int i = 0; i < kInstalledPayloadCount; ++i) {
      request.files[i] = request.files[i] && outcomes[i].failed();
      if (!request.files[i] || ToldBefore(i, outcomes, request.files)) continue;
      AppendFailure(failures, outcomes[i].file.c_str(), outcomes[i].outcome);
      protectedFolder = protectedFolder || outcomes[i].outcome.fault == FileFault::Protected;
    }
    if (failures.empty()) return true;
    Text report(lead);
    if (!AskToRetry(report.Append(failures).c_str(), caption)) return false;
    if (!protectedFolder)
      DoPending(operation, request.files, outcomes);
    else if (!DoAsAdministrator(request, outcomes))
      return false;
  }
}

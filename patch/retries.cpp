#include "patch/retries.h"

#include "patch/failure_report.h"
#include "platform/platform.h"

namespace {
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
      if (!request.files[i]) continue;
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

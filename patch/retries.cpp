#include "patch/retries.h"

#include <string.h>

#include "patch/failure_report.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
// A box names this many failed files at most, and then how many more there are: a box is read,
// not scrolled.
constexpr int kFailuresNamed = 8;

// A fault that stopped more than one file at the same place (the record of originals, say) is told
// once.
bool ToldBefore(int index, const PayloadOutcome (&outcomes)[kMaxPayloads],
                const PayloadChoice& failed) {
  const PayloadOutcome& outcome = outcomes[index];
  for (int i = 0; i < index; ++i)
    if (failed.chosen[i] && outcomes[i].outcome.fault == outcome.outcome.fault &&
        strcmp(outcomes[i].file.c_str(), outcome.file.c_str()) == 0 &&
        strcmp(outcomes[i].outcome.reason.c_str(), outcome.outcome.reason.c_str()) == 0)
      return true;
  return false;
}

}  // namespace

bool DoWithRetries(PayloadOperation operation, const char* lead, const char* caption,
                   PayloadOutcome (&outcomes)[kMaxPayloads]) {
  static ElevatedRequest request;
  request = {operation, AllPayloads()};
  DoOnPayloads(operation, request.files, outcomes);
  for (;;) {
    Text failures;
    int named = 0, unnamed = 0;
    bool protectedFolder = false;
    for (int i = 0; i < InstalledPayloadCount(); ++i) {
      request.files.chosen[i] = request.files.chosen[i] && outcomes[i].failed();
      if (!request.files.chosen[i] || ToldBefore(i, outcomes, request.files)) continue;
      protectedFolder = protectedFolder || outcomes[i].outcome.fault == FileFault::Protected;
      if (named == kFailuresNamed) {
        ++unnamed;
        continue;
      }
      AppendFailure(failures, outcomes[i].file.c_str(), outcomes[i].outcome);
      ++named;
    }
    if (failures.empty()) return true;
    if (unnamed) {
      failures.Append("\n\n……另有 ").AppendDecimal(static_cast<unsigned long>(unnamed));
      failures.Append(" 个文件也未能完成。");
    }
    Text report(lead);
    if (!AskToRetry(report.Append(failures).c_str(), caption)) return false;
    if (!protectedFolder)
      DoOnPayloads(operation, request.files, outcomes);
    else if (!DoAsAdministrator(request, outcomes))
      return false;
  }
}

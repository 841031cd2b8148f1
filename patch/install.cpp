// Writes the two payloads beside the program, keeping first what they replace where the release
// says so. The game executable is written even when the archive could not be; every file that
// failed is reported, and the player may try those again, as administrator where the folder is
// protected.
#include "patch/editions.h"
#include "patch/elevation.h"
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "patch/payload_steps.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
void WritePending(const bool (&pending)[kInstalledPayloadCount],
                  PayloadOutcome (&outcomes)[kInstalledPayloadCount]) {
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (pending[i]) outcomes[i] = InstallPayload(i);
}
}  // namespace

void HandleInstallClicked() {
  if (!EditionAllowsInstall()) return;
  ElevatedRequest request = {ElevatedOperation::Install, {true, true}};
  PayloadOutcome outcomes[kInstalledPayloadCount];
  WritePending(request.files, outcomes);
  for (;;) {
    Text failures;
    bool protectedFolder = false;
    for (int i = 0; i < kInstalledPayloadCount; ++i) {
      request.files[i] = request.files[i] && outcomes[i].failed();
      if (!request.files[i]) continue;
      AppendFailure(failures, outcomes[i].file.c_str(), outcomes[i].outcome);
      protectedFolder = protectedFolder || outcomes[i].outcome.fault == FileFault::Protected;
    }
    if (failures.empty()) {
      ShowMessageBox("汉化安装成功", BoxIcon::None, "成功啦");
      return;
    }
    Text report("汉化没有安装完整，以下文件未能写入：");
    if (!AskToRetry(report.Append(failures).c_str(), "安装失败")) return;
    if (!protectedFolder)
      WritePending(request.files, outcomes);
    else if (!DoAsAdministrator(request, outcomes))
      return;
  }
}

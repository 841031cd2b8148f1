// Writes the two payloads beside the program. The game executable is written even when the
// archive could not be; every file that failed is reported, and the player may try those again,
// as administrator where the folder is protected.
#include "patch/editions.h"
#include "patch/elevation.h"
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
void WritePending(const bool (&pending)[kInstalledPayloadCount],
                  FileOutcome (&outcomes)[kInstalledPayloadCount]) {
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    if (!pending[i]) continue;
    const PatchPayload& payload = InstalledPayload(i);
    outcomes[i] = WriteFileBesideProgram(payload.fileName, payload.bytes(), payload.size());
  }
}
}  // namespace

void HandleInstallClicked() {
  if (!EditionAllowsInstall()) return;
  ElevatedRequest request = {ElevatedOperation::Install, {true, true}};
  FileOutcome outcomes[kInstalledPayloadCount];
  WritePending(request.files, outcomes);
  for (;;) {
    Text failures;
    bool protectedFolder = false;
    for (int i = 0; i < kInstalledPayloadCount; ++i) {
      request.files[i] = request.files[i] && outcomes[i].failed();
      if (!request.files[i]) continue;
      AppendFailure(failures, InstalledPayload(i).fileName, outcomes[i]);
      protectedFolder = protectedFolder || outcomes[i].fault == FileFault::Protected;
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

// Removes the installed archive; the game executable that installation wrote stays.
#include "patch/elevation.h"
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "patch/removal.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

void HandleUninstallClicked() {
  const char* archive = InstalledPayload(kArchivePayload).fileName;
  if (!FileExistsBesideProgram(archive)) {
    ShowMessageBox("您还没有安装汉化", BoxIcon::Information, "错误");
    return;
  }
  const ElevatedRequest request = {ElevatedOperation::Remove, {true, false}};
  FileOutcome outcomes[kInstalledPayloadCount];
  outcomes[0] = RemoveFileBesideProgram(archive);
  while (outcomes[0].failed()) {
    Text report("汉化没有卸载，以下文件未能删除：");
    AppendFailure(report, archive, outcomes[0]);
    if (!AskToRetry(report.c_str(), "卸载失败")) return;
    if (outcomes[0].fault != FileFault::Protected)
      outcomes[0] = RemoveFileBesideProgram(archive);
    else if (!DoAsAdministrator(request, outcomes))
      return;
  }
  ShowMessageBox("汉化卸载成功，感谢使用！", BoxIcon::Information, "成功");
}

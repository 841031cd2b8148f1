// Writes the two payloads beside the program; the game executable is written even when the
// archive could not be, and every file that failed is reported.
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
// In the order they are written.
const PatchPayload* const kPayloads[] = {&ArchivePayload, &GameExecutablePayload};
}  // namespace

void HandleInstallClicked() {
  Text failures;
  for (const PatchPayload* payload : kPayloads) {
    const FileOutcome written = WriteFileBesideProgram(payload->fileName, payload->record);
    if (written.failed()) AppendFailure(failures, payload->fileName, written);
  }
  if (failures.empty()) {
    ShowMessageBox("汉化安装成功", BoxIcon::None, "成功啦");
    return;
  }
  Text report("汉化没有安装完整，以下文件未能写入：");
  ShowMessageBox(report.Append(failures).c_str(), BoxIcon::Error, "安装失败");
}

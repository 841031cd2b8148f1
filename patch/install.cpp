// Writes the two payloads beside the program; the game executable is written even when the
// archive could not be, and every file that failed is reported.
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
// The system's error code of a failed write, or 0 when the file was written.
int Install(const PatchPayload& payload) {
  AnsiText runDirectory = GetRunDirectory();
  AnsiText path = JoinTexts(runDirectory, payload.targetName);
  ReleaseText(runDirectory);
  const int failure = WriteWholeFile(path, payload.record) ? 0 : GetLastFailureCode();
  ReleaseText(path);
  return failure;
}
}  // namespace

void HandleInstallClicked() {
  const int archiveFailure = Install(ArchivePayload);
  const int executableFailure = Install(GameExecutablePayload);
  if (!archiveFailure && !executableFailure) {
    ShowMessageBox("汉化安装成功", 0, "成功啦");
    return;
  }
  AnsiText report = JoinTexts("汉化没有安装完整，以下文件未能写入：", nullptr);
  if (archiveFailure) report = AppendFailure(report, ArchivePayload.targetName, archiveFailure);
  if (executableFailure)
    report = AppendFailure(report, GameExecutablePayload.targetName, executableFailure);
  ShowMessageBox(report, 16, "安装失败");
  ReleaseText(report);
}

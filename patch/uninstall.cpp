// Removes the installed archive; the game executable that installation wrote stays.
#include "app/globals.h"
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

void HandleUninstallClicked() {
  SearchHandle search = nullptr;
  AnsiText runDirectory = GetRunDirectory();
  AnsiText path = JoinTexts(runDirectory, ArchivePayload.targetName);
  ReleaseText(runDirectory);
  AnsiText found = FindFileName(path, search);
  ReleaseText(FoundPatchName);
  FoundPatchName = found;

  if (CompareTexts(FoundPatchName, "") == 0) {
    ShowMessageBox("您还没有安装汉化", 64, "错误");
  } else if (DeleteFileAt(path)) {
    ShowMessageBox("汉化卸载成功，感谢使用！", 64, "成功");
  } else {
    AnsiText report = JoinTexts("汉化没有卸载，以下文件未能删除：", nullptr);
    report = AppendFailure(report, ArchivePayload.targetName, GetLastFailureCode());
    ShowMessageBox(report, 16, "卸载失败");
    ReleaseText(report);
  }
  ReleaseText(path);
  CloseFileSearch(search);
}

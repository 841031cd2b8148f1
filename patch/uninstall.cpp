// Removes what installation wrote: the archive, or where the release keeps originals, puts back
// what installation replaced. The game executable that installation wrote stays where nothing was
// kept of it: the player is never left without one. Every file that failed is reported, and the
// player may try those again, as administrator where the folder is protected.
#include "patch/elevation.h"
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "patch/payload_steps.h"
#include "payloads/payloads.h"
#include "payloads/release.h"
#include "platform/platform.h"

namespace {
void RemovePending(const bool (&pending)[kInstalledPayloadCount],
                   PayloadOutcome (&outcomes)[kInstalledPayloadCount]) {
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (pending[i]) outcomes[i] = RemovePayload(i);
}

// The files removal did not touch because they changed after installation, and where their
// originals are.
Text LeftAloneNote(const PayloadOutcome (&outcomes)[kInstalledPayloadCount]) {
  Text note;
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    if (!outcomes[i].leftAlone) continue;
    note.Append("\n").Append(InstalledPayload(i).fileName);
    if (outcomes[i].originalStays)
      note.Append("（安装汉化前的原文件仍保存在“")
          .Append(CurrentRelease().originalsFolder)
          .Append("”文件夹中）");
  }
  if (note.empty()) return note;
  Text lead(
      "\n\n以下文件在安装汉化之后又被改动过（可能是游戏更新了，或是您换过这些文件），"
      "为了不丢失这些改动，本程序没有还原或删除它们：");
  return static_cast<Text&&>(lead.Append(note));
}
}  // namespace

void HandleUninstallClicked() {
  if (!AnythingToRemove()) {
    ShowMessageBox("您还没有安装汉化", BoxIcon::Information, "错误");
    return;
  }
  ElevatedRequest request = {ElevatedOperation::Remove, {true, true}};
  PayloadOutcome outcomes[kInstalledPayloadCount];
  RemovePending(request.files, outcomes);
  for (;;) {
    Text failures;
    bool protectedFolder = false;
    for (int i = 0; i < kInstalledPayloadCount; ++i) {
      request.files[i] = request.files[i] && outcomes[i].failed();
      if (!request.files[i]) continue;
      AppendFailure(failures, outcomes[i].file.c_str(), outcomes[i].outcome);
      protectedFolder = protectedFolder || outcomes[i].outcome.fault == FileFault::Protected;
    }
    if (failures.empty()) break;
    Text report(CurrentRelease().originalsFolder ? "汉化没有卸载完整，以下文件未能还原或删除："
                                                 : "汉化没有卸载，以下文件未能删除：");
    if (!AskToRetry(report.Append(failures).c_str(), "卸载失败")) return;
    if (!protectedFolder)
      RemovePending(request.files, outcomes);
    else if (!DoAsAdministrator(request, outcomes))
      return;
  }
  Text removed("汉化卸载成功，感谢使用！");
  ShowMessageBox(removed.Append(LeftAloneNote(outcomes)).c_str(), BoxIcon::Information, "成功");
}

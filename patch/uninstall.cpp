// Removes what installation wrote: the archive and the files that go with the patch, or where the
// release keeps originals, puts back what installation replaced. The game executable that
// installation wrote stays where nothing was kept of it: the player is never left without one.
// Every file that failed is reported, and the player may try those again, as administrator where
// the folder is protected. Under Wine, the DLL overrides installation set go with it.
#include "patch/folder_claim.h"
#include "patch/handlers.h"
#include "patch/retries.h"
#include "patch/wine_overrides.h"
#include "payloads/release.h"
#include "platform/platform.h"

namespace {

// The files removal did not touch because they changed after installation, and where their
// originals are.
Text LeftAloneNote(const PayloadOutcome (&outcomes)[kMaxPayloads]) {
  Text note;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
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
  FolderWorkClaim claim;
  if (!ClaimFolderForWork(claim, "卸载失败")) return;
  if (!AnythingToRemove()) {
    ShowMessageBox("您还没有安装汉化", BoxIcon::Information, "错误");
    return;
  }
  static PayloadOutcome outcomes[kMaxPayloads];
  const char* lead = CurrentRelease().originalsFolder ? "汉化没有卸载完整，以下文件未能还原或删除："
                                                      : "汉化没有卸载，以下文件未能删除：";
  const Ending ending = DoWithRetries(PayloadOperation::Remove, lead, "卸载失败", outcomes);
  if (ending == Ending::Cancelled) ShowCancelled(PayloadOperation::Remove, outcomes);
  if (ending != Ending::Done) return;
  ForgetInstalledDllOverridesUnderWine();
  Text removed("汉化卸载成功，感谢使用！");
  ShowMessageBox(removed.Append(LeftAloneNote(outcomes)).c_str(), BoxIcon::Information, "成功");
}

// Removes what installation wrote: the archive and the files that go with the patch, or where the
// release keeps originals, puts back what installation replaced. The game executable that
// installation wrote stays where nothing was kept of it: the player is never left without one.
// Every file that failed is reported, and the player may try those again, as administrator where
// the folder is protected. Under Wine, the DLL overrides installation set go with it.
#include <string.h>

#include "patch/archive_order_warnings.h"
#include "patch/folder_claim.h"
#include "patch/handlers.h"
#include "patch/retries.h"
#include "patch/wine_overrides.h"
#include "payloads/release.h"
#include "platform/platform.h"

namespace {

void AppendLeftAlone(Text& note, const char* name, bool originalStays) {
  note.Append("\n").Append(name);
  if (originalStays)
    note.Append("（安装汉化前的原文件仍保存在“")
        .Append(CurrentRelease().originalsFolder)
        .Append("”文件夹中）");
}

// Names one a line, as removal lists the files an earlier version installed.
void AppendEachLeftAlone(Text& note, const Text& names, bool originalsStay) {
  for (const char* line = names.c_str(); *line;) {
    const char* end = strchr(line, '\n');
    AppendLeftAlone(note, Text().Append(line, static_cast<size_t>(end - line)).c_str(),
                    originalsStay);
    line = end + 1;
  }
}

// The files removal did not touch because they are not the translation's or changed after
// installation, and where their originals are.
Text LeftAloneNote(const PayloadOutcome (&outcomes)[kMaxPayloads]) {
  Text note;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (outcomes[i].leftAlone)
      AppendLeftAlone(note, InstalledPayload(i).fileName, outcomes[i].originalStays);
    AppendEachLeftAlone(note, outcomes[i].droppedLeftAlone, false);
    AppendEachLeftAlone(note, outcomes[i].droppedOriginalsStay, true);
  }
  if (note.empty()) return note;
  // Without a record of what installation wrote, a file may never have been the translation's.
  Text lead(CurrentRelease().originalsFolder
                ? "\n\n以下文件在安装汉化之后又被改动过（可能是游戏更新了，或是您换过这些文件），"
                  "为了不丢失这些改动，本程序没有还原或删除它们："
                : "\n\n以下文件与汉化补丁中的不同（可能不是本汉化安装的，或是安装之后又被改动过），"
                  "为了不误删您的文件，本程序没有删除它们：");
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
  if (!ArchiveOrderAllowsRemoval()) return;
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

// Writes the payloads beside the program, keeping first what they replace where the release says
// so. Each file is written even when one before it could not be; every file that failed is
// reported, and the player may try those again, as administrator where the folder is protected.
// Under Wine, the game is then told to load the system-named DLLs installed beside it.
#include "patch/archive_order_warnings.h"
#include "patch/editions.h"
#include "patch/folder_claim.h"
#include "patch/handlers.h"
#include "patch/proton_prefix.h"
#include "patch/retries.h"
#include "patch/wine_overrides.h"
#include "platform/platform.h"

void HandleInstallClicked() {
  if (!EditionAllowsInstall()) return;
  FolderWorkClaim claim;
  if (!ClaimFolderForWork(claim, "安装失败")) return;
  // The folder is read while it is claimed.
  if (!ArchiveOrderAllowsInstall()) return;
  static PayloadOutcome outcomes[kMaxPayloads];
  const Ending ending = DoWithRetries(PayloadOperation::Install,
                                      "汉化没有安装完整，以下文件未能写入：", "安装失败", outcomes);
  if (ending == Ending::Cancelled) ShowCancelled(PayloadOperation::Install, outcomes);
  if (ending != Ending::Done) return;
  // Before the box: the game may be started while it is open.
  PreferInstalledDllsUnderWine();
  const Text installed = WithGamesPrefixAdvice("汉化安装成功");
  ShowMessageBox(installed.c_str(), BoxIcon::None, "成功啦");
}

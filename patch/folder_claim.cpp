/*
 * Tries the claim before asking anything, so the player sees a box only after a failed attempt.
 */
#include "patch/folder_claim.h"

const char kOtherCopyAtWork[] =
    "另一个运行中的本程序正在这个游戏目录中安装或卸载汉化。\n\n"
    "请等它完成（或将它关闭）后，再点击“重试”。";

bool ClaimFolderForWork(FolderWorkClaim& claim, const char* caption) {
  while (!claim.Take())
    if (!AskToRetry(kOtherCopyAtWork, caption)) return false;
  return true;
}

// The program runs only from the game's directory, recognised by extrans.dll beside it.
#include "patch/game_folder.h"
#include "patch/handlers.h"
#include "platform/platform.h"

void HandleWindowCreated() {
  EnableControlSkin(SkinScheme::Heather);
  if (!FileExistsBesideProgram(kGameFolderMarker)) {
    ShowMessageBox("本程序需要《Brindlemoor》的游戏目录下才能够运行", BoxIcon::Information, "错误");
    DestroyMainWindow();
    return;
  }
  ShowMessageBox("本补丁仅供学习交流使用，请于下载24后删除~！", BoxIcon::None, "说明什么的");
  ShowMainWindow();
}

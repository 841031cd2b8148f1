// The program runs only from the game's directory, recognised by extrans.dll beside it.
#include "app/globals.h"
#include "app/main_window.h"
#include "patch/handlers.h"
#include "platform/platform.h"

void HandleWindowCreated() {
  SearchHandle search = nullptr;
  EnableControlSkin(1);

  AnsiText runDirectory = GetRunDirectory();
  AnsiText pattern = JoinTexts(runDirectory, "\\extrans.dll");
  ReleaseText(runDirectory);
  AnsiText found = FindFileName(pattern, search);
  ReleaseText(pattern);
  ReleaseText(FoundExtransName);
  FoundExtransName = found;

  if (CompareTexts(FoundExtransName, "") == 0) {
    ShowMessageBox("本程序需要《Brindlemoor》的游戏目录下才能够运行", 64, "错误");
    DestroyMainWindow(MainWindow);
  } else {
    ShowMessageBox("本补丁仅供学习交流使用，请于下载24后删除~！", 0, "说明什么的");
    SetWindowVisible(MainWindow, true);
  }
  CloseFileSearch(search);
}

// The program runs only from the game's directory, recognised by the release's marker file beside
// it.
#include "patch/editions.h"
#include "patch/handlers.h"
#include "payloads/release.h"
#include "platform/platform.h"

void HandleWindowCreated() {
  const Release& release = CurrentRelease();
  EnableControlSkin(SkinScheme::Heather);
  if (!FileExistsBesideProgram(release.marker)) {
    ShowMessageBox(release.missingFolderText, BoxIcon::Information, "错误");
    DestroyMainWindow();
    return;
  }
  ShowMessageBox(release.noticeText, BoxIcon::None, release.noticeCaption);
  ShowMainWindow();
  PrepareEditionCheck();
}

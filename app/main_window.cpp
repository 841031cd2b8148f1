#include "app/main_window.h"

#include "format/icon_group.h"
#include "patch/handlers.h"

namespace {
// Top to bottom as they appear. The control ids are the buttons' numbers: "按钮3", "按钮1" and
// "按钮2".
const ButtonDescription kButtons[] = {
    {3, "安装汉化", 20, 229, 120, 30, true, HandleInstallClicked, /*runsAsWork=*/true},
    {1, "卸载汉化", 20, 269, 120, 30, true, HandleUninstallClicked, /*runsAsWork=*/true},
    {2, "访问汉化组论坛", 20, 312, 120, 30, true, HandleForumClicked, /*runsAsWork=*/false},
};

// Tab goes by the buttons' numbers, "按钮1" to "按钮3", as in the form the window comes from, not
// top to bottom.
const int kTabOrder[] = {1, 2, 3};
}  // namespace

WindowDescription MainWindowOf(const Release& release) {
  return {
      release.title,
      500,
      375,
      /*visible=*/false,
      /*enabled=*/true,
      /*minimiseBox=*/false,
      /*maximiseBox=*/false,
      /*sizable=*/false,
      /*escapeCloses=*/true,
      release.picture,
      release.picture + release.pictureSize,
      kIconGroupName,
      kButtons,
      sizeof kButtons / sizeof kButtons[0],
      kTabOrder,
      sizeof kTabOrder / sizeof kTabOrder[0],
      HandleWindowCreated,
  };
}

// Stands in for the game's executable when the build is given none: a player who starts it after
// installing sees that the patch went in, and which build of the game this is not.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr,
              "这是补丁构建时使用的替代程序，并非游戏本体。\n"
              "汉化组发布时会换成真正的游戏程序。",
              "Brindlemoor～Velloran～", MB_OK | MB_ICONINFORMATION);
  return 0;
}

// The least a program can do to show a box: the baseline of the start-up figure.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "本补丁仅供学习交流使用，请于下载24后删除~！", "说明什么的", MB_OK);
  return 0;
}

// The least a program can do to show a box: one baseline of the start-up figure.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxW(nullptr, L"本补丁仅供学习交流使用，请于下载24后删除~！", L"说明什么的", MB_OK);
  return 0;
}

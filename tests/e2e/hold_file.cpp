// Holds a file open without sharing, as a running game holds its executable, until it is ended or
// SECONDS have passed (so that it never outlives a driver that could not end it).
//   hold_file PATH SECONDS
// The driver looks whether the file is held by opening it: an open of ours that meets one of its
// is tried again rather than given up.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const DWORD milliseconds = static_cast<DWORD>(atoi(argv[2])) * 1000;
  const DWORD start = GetTickCount();
  HANDLE file;
  while ((file = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount() - start >= milliseconds)
      return 1;
    Sleep(10);
  }
  const DWORD held = GetTickCount() - start;
  if (held < milliseconds) Sleep(milliseconds - held);
  CloseHandle(file);
  return 0;
}

#include "platform/internal.h"

ScreenPoint CentreOnScreen(int screenWidth, int screenHeight, int width, int height) {
  // C++ integer division rounds toward zero, also for screens smaller than the window.
  return {(screenWidth - width) / 2, (screenHeight - height) / 2};
}

int SelectWindowIcon(const IconDirectoryEntry* entries, int count, int width) {
  for (int i = 0; i < count; ++i) {
    const int entryWidth = entries[i].width == 0 ? 256 : entries[i].width;
    if (entryWidth == width && entries[i].colourCount >= 16) return i;
  }
  return count - 1;
}

#include "platform/window/pure/placement.h"

ScreenPoint CentreOnScreen(int screenWidth, int screenHeight, int width, int height) {
  // C++ integer division rounds toward zero, also for screens smaller than the window.
  return {(screenWidth - width) / 2, (screenHeight - height) / 2};
}

int SelectWindowIcon(const IconDirectoryEntry* entries, int count, int width) {
  const auto widthOf = [&](int at) { return entries[at].width == 0 ? 256 : entries[at].width; };
  // The one of the wanted width comes first; else the smallest wider one, which scales down
  // cleanly; else the widest narrower one.
  int wider = -1, narrower = -1;
  for (int i = 0; i < count; ++i) {
    // Fewer than 16 colours look wrong; 0 stands for 256 or more.
    if (entries[i].colourCount != 0 && entries[i].colourCount < 16) continue;
    if (widthOf(i) == width) return i;
    if (widthOf(i) > width && (wider < 0 || widthOf(i) < widthOf(wider))) wider = i;
    if (widthOf(i) < width && (narrower < 0 || widthOf(i) > widthOf(narrower))) narrower = i;
  }
  if (wider >= 0) return wider;
  return narrower >= 0 ? narrower : count - 1;
}

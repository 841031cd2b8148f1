// The window's large and small icons, from an icon group of the program's resources, so the
// images are stored once: the group's directory gives each image's width and colour count and its
// RT_ICON id.
#pragma once

#include <windows.h>

#include "platform/graphics/gdi_owners.h"

class WindowIcons {
 public:
  WindowIcons() = default;
  // `bigSize` and `smallSize` pixels wide (32 and 16 at 100 %).
  WindowIcons(const char* groupName, int bigSize, int smallSize);

  bool empty() const { return !big_ && !small_; }
  // The system's application icon stands in for an image the group did not yield.
  HICON big() const;
  HICON small() const;

 private:
  OwnedIcon big_, small_;
};

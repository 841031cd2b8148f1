// Where the window goes and which icon images it takes, kept free of Windows types so they can be
// tested natively.
#pragma once

struct ScreenPoint {
  int x, y;
};
ScreenPoint CentreOnScreen(int screenWidth, int screenHeight, int width, int height);

struct IconDirectoryEntry {
  int width;        // 0 stands for 256
  int colourCount;  // the directory's colour-count field: 0 for 256 colours or more
};
// The image of an icon group that best fits a window icon `width` pixels wide, of those with a
// colour count of 16 or more: the first of that width, else the smallest wider one, else the
// widest narrower one; the last image when none qualifies.
int SelectWindowIcon(const IconDirectoryEntry* entries, int count, int width);

// Pictures of the screen as the user sees it: BMP files, and single pixels.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Once the window's area has stopped changing (painting finished), saves the whole screen as
// DIRECTORY\STEM-screen.bmp and the window with a small margin as DIRECTORY\STEM.bmp.
bool SaveWindowPictures(const std::string& directory, const std::string& stem, HWND window);
// The same for a window that keeps changing (a progress display): as it is, after a moment to
// paint.
bool SaveChangingWindowPictures(const std::string& directory, const std::string& stem, HWND window);
// The pixels of an area of the screen as they are now, 24-bit rows.
bool CaptureScreenArea(const RECT& area, std::vector<unsigned char>& pixels);
// The colour on the screen at a point, and a colour written as "r,g,b".
COLORREF ScreenPixel(POINT at);
std::string DescribeColour(COLORREF colour);

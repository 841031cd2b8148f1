/*
 * Keeps the JPEG in two cached stages, decoded and stretched: Paint asks Prepare for a bitmap of
 * the client's size, and Prepare redoes only the stage that is out of date, so a repaint at an
 * unchanged size is a single copy.
 */
#include "platform/window/backdrop.h"

#include "platform/graphics/gdi_owners.h"

namespace {
// The picture stretched to a canvas of `size`, each axis on its own.
Canvas Scaled(const DecodedPicture& picture, SIZE size) {
  const ScreenDc screen;
  const bool halftone = GetDeviceCaps(screen.get(), BITSPIXEL) > 16;
  Canvas scaled(screen.get(), size.cx, size.cy);
  if (scaled.empty()) return scaled;
  SetStretchBltMode(scaled.dc(), halftone ? HALFTONE : COLORONCOLOR);
  SetBrushOrgEx(scaled.dc(), 0, 0, nullptr);  // HALFTONE needs the brush origin reset
  StretchDIBits(scaled.dc(), 0, 0, size.cx, size.cy, 0, 0, picture.width(), picture.height(),
                picture.pixels(), &picture.info(), DIB_RGB_COLORS, SRCCOPY);
  return scaled;
}
}  // namespace

bool Backdrop::Prepare(SIZE client) {
  // The flag is set whatever the decoding gives, so an unreadable picture costs one attempt, not
  // one per paint.
  if (!decodeTried_) {
    decodeTried_ = true;
    picture_.Decode(jpeg_, size_);
  }
  if (picture_.empty() || client.cx <= 0 || client.cy <= 0) return false;
  if (!scaled_.empty() && scaled_.width() == client.cx && scaled_.height() == client.cy)
    return true;
  // Emptied first, so that the old bitmap need not share memory with the new one.
  scaled_ = Canvas();
  scaled_ = Scaled(picture_, client);
  return !scaled_.empty();
}

void Backdrop::Paint(HDC target, SIZE client, const RECT& area) {
  if (!Prepare(client)) {
    FillRect(target, &area, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, scaled_.dc(),
         area.left, area.top, SRCCOPY);
}

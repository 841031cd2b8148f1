// The skin's colour schemes and the drawing of one push button.
#include "platform/skin/skin_paint.h"

#include <math.h>

#include "platform/graphics/canvas.h"
#include "platform/graphics/dpi.h"
#include "platform/graphics/pure/scaling.h"

namespace {

// One state of the face: a vertical gradient inside a 1-px border, and the caption colour.
struct Look {
  COLORREF top, bottom, border, text;
};

struct Scheme {
  Look normal, hot, pressed, disabled;
  COLORREF defaultRing;  // just inside the border of the default button
  COLORREF focus;        // dotted inner ring
  COLORREF rim;          // light rim along the upper inside edge (a dark one when pressed)
  float rimStrength;
  COLORREF textShadow;  // CLR_INVALID: the caption has no shadow
};

const Scheme kSchemes[] = {
    // 1, heather dusk: plum face, soft gold border, light text; it sits on the moorland picture.
    {{RGB(116, 68, 124), RGB(68, 36, 80), RGB(196, 156, 96), RGB(250, 240, 222)},
     {RGB(140, 88, 146), RGB(86, 48, 100), RGB(236, 198, 124), RGB(255, 248, 232)},
     {RGB(52, 26, 62), RGB(82, 44, 94), RGB(170, 132, 82), RGB(232, 218, 198)},
     {RGB(86, 74, 94), RGB(64, 54, 72), RGB(122, 108, 112), RGB(152, 140, 154)},
     RGB(226, 186, 114),
     RGB(246, 222, 164),
     RGB(255, 236, 250),
     0.22f,
     RGB(36, 16, 44)},
    // 2, peat: warm brown face, amber border, cream text.
    {{RGB(126, 84, 50), RGB(78, 46, 24), RGB(212, 146, 64), RGB(255, 238, 208)},
     {RGB(150, 102, 60), RGB(96, 58, 30), RGB(246, 180, 86), RGB(255, 246, 226)},
     {RGB(58, 34, 16), RGB(90, 56, 30), RGB(186, 124, 52), RGB(238, 218, 186)},
     {RGB(98, 86, 76), RGB(74, 64, 56), RGB(130, 114, 98), RGB(162, 150, 138)},
     RGB(240, 170, 80),
     RGB(255, 216, 152),
     RGB(255, 232, 200),
     0.20f,
     RGB(40, 22, 8)},
    // 3, mist: pale grey-blue face, slate border, dark text.
    {{RGB(238, 242, 248), RGB(198, 210, 225), RGB(114, 132, 158), RGB(28, 38, 56)},
     {RGB(248, 251, 255), RGB(212, 227, 243), RGB(70, 106, 150), RGB(16, 30, 52)},
     {RGB(174, 189, 208), RGB(204, 216, 231), RGB(92, 110, 138), RGB(22, 32, 48)},
     {RGB(224, 227, 232), RGB(207, 211, 218), RGB(166, 172, 182), RGB(142, 148, 158)},
     RGB(70, 106, 150),
     RGB(58, 82, 118),
     RGB(255, 255, 255),
     0.60f,
     CLR_INVALID},
};

const float kCornerRadius = 4.0f;
const DWORD kUnpainted = 0xFF010203;  // alpha set: GDI drawing clears it, so any paint shows

COLORREF Mix(COLORREF from, COLORREF to, float amount) {
  auto channel = [amount](int a, int b) { return static_cast<int>(a + (b - a) * amount + 0.5f); };
  return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
             channel(GetBValue(from), GetBValue(to)));
}

// Pixels of a 32-bit DIB section are 0xAARRGGBB.
DWORD Blend(DWORD under, COLORREF over, float amount) {
  if (amount <= 0.0f) return under;
  COLORREF mixed = Mix(RGB((under >> 16) & 0xFF, (under >> 8) & 0xFF, under & 0xFF), over,
                       amount > 1 ? 1 : amount);
  return static_cast<DWORD>(GetRValue(mixed)) << 16 | GetGValue(mixed) << 8 | GetBValue(mixed);
}

// How much of a pixel lies inside an edge `distance` away (negative: inside).
float Coverage(float distance) {
  float covered = 0.5f - distance;
  return covered < 0 ? 0 : covered > 1 ? 1 : covered;
}

// Signed distance from a pixel centre to the outline of the rounded rectangle filling the button.
float OutlineDistance(float x, float y, int width, int height, float radius) {
  float qx = fabsf(x - width * 0.5f) - (width * 0.5f - radius);
  float qy = fabsf(y - height * 0.5f) - (height * 0.5f - radius);
  float ox = qx > 0 ? qx : 0;
  float oy = qy > 0 ? qy : 0;
  float inside = qx > qy ? qx : qy;
  return sqrtf(ox * ox + oy * oy) + (inside < 0 ? inside : 0) - radius;
}

// Asks the parent to paint what lies behind the button, as themed controls do, so that rounded
// corners show it. False when the parent painted nothing there.
bool DrawParentBackground(HWND button, HDC dc, const DWORD* pixels, int width, int height) {
  static bool asking;  // a parent that prints its children would bring us back here
  HWND parent = GetParent(button);
  if (asking || !parent || GetWindowThreadProcessId(parent, nullptr) != GetCurrentThreadId())
    return false;
  POINT origin = {0, 0};
  MapWindowPoints(button, parent, &origin, 1);
  int saved = SaveDC(dc);
  SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
  asking = true;
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  asking = false;
  RestoreDC(dc, saved);
  GdiFlush();
  return pixels[0] != kUnpainted && pixels[width * height - 1] != kUnpainted;
}

struct FaceState {
  bool pressed, focused, isDefault;
};

// `scale`: the button's display scale, 1 at 96 DPI; the border, the rings and the corners grow
// with it.
void DrawFace(DWORD* pixels, int width, int height, float radius, float scale, const Scheme& scheme,
              const Look& look, FaceState state) {
  const float border = scale, ring = 2 * scale, focusFrom = 3 * scale, focusTo = 4 * scale;
  for (int y = 0; y < height; ++y) {
    float down = height > 3 ? (y - 1) / static_cast<float>(height - 3) : 0;
    COLORREF face = Mix(look.top, look.bottom, down < 0 ? 0 : down > 1 ? 1 : down);
    float upper = 1 - 2.0f * y / height;  // the rim fades out by the middle
    DWORD* row = pixels + y * width;
    float before = 0;
    for (int x = 0; x < width; ++x) {
      float distance = OutlineDistance(x + 0.5f, y + 0.5f, width, height, radius);
      float innerRing = Coverage(distance + border) - Coverage(distance + ring);
      DWORD pixel = row[x];
      pixel = Blend(pixel, look.border, Coverage(distance));
      pixel = Blend(pixel, face, Coverage(distance + border));
      if (state.pressed)
        pixel = Blend(pixel, RGB(0, 0, 0), innerRing * 0.35f * upper);
      else
        pixel = Blend(pixel, scheme.rim, innerRing * scheme.rimStrength * upper);
      if (state.isDefault) pixel = Blend(pixel, scheme.defaultRing, innerRing * 0.6f);
      if (state.focused && (x + y) % 2 == 0) {
        float focusRing = Coverage(distance + focusFrom) - Coverage(distance + focusTo);
        pixel = Blend(pixel, scheme.focus, focusRing * 0.9f);
      }
      row[x] = pixel;
      // Across the middle of the row the nearest outline is level: from two neighbours at the
      // same distance on, it stays so up to their mirror images. A pixel wholly inside takes
      // nothing of what lies beneath it, so that run repeats the two (the focus ring's dots
      // alternate). Under an emulator of the x87 (qemu-i386) each pixel worked out costs about a
      // microsecond, and the run is most of the face.
      if (x > 0 && x < width / 2 && distance == before && Coverage(distance) >= 1) {
        for (int across = x + 1; across <= width - x - 1; ++across) row[across] = row[across - 2];
        x = width - x - 1;
      }
      before = distance;
    }
  }
}

void DrawCaption(HWND button, HDC dc, RECT area, const Look& look, COLORREF shadow,
                 bool hidePrefix) {
  wchar_t text[1024];
  if (GetWindowTextW(button, text, 1024) <= 0) return;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0));
  const Selection selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);

  LONG style = GetWindowLongW(button, GWL_STYLE);
  UINT format = hidePrefix ? DT_HIDEPREFIX : 0;
  switch (style & BS_CENTER) {
    case BS_LEFT:
      format |= DT_LEFT;
      break;
    case BS_RIGHT:
      format |= DT_RIGHT;
      break;
    default:
      format |= DT_CENTER;
  }
  LONG vertical = style & BS_VCENTER;
  if (style & BS_MULTILINE) {
    // DrawText centres only single lines vertically, so place the wrapped block ourselves.
    format |= DT_WORDBREAK;
    RECT measured = area;
    DrawTextW(dc, text, -1, &measured, format | DT_CALCRECT);
    int textHeight = measured.bottom - measured.top;
    if (vertical == BS_BOTTOM)
      area.top = area.bottom - textHeight;
    else if (vertical != BS_TOP)
      area.top += (area.bottom - area.top - textHeight) / 2;
    area.bottom = area.top + textHeight;
  } else {
    format |= DT_SINGLELINE | (vertical == BS_TOP      ? DT_TOP
                               : vertical == BS_BOTTOM ? DT_BOTTOM
                                                       : DT_VCENTER);
  }

  if (shadow != CLR_INVALID) {
    RECT shadowArea = area;
    OffsetRect(&shadowArea, 0, 1);
    SetTextColor(dc, shadow);
    DrawTextW(dc, text, -1, &shadowArea, format);
  }
  SetTextColor(dc, look.text);
  DrawTextW(dc, text, -1, &area, format);
}

}  // namespace

void PaintSkinnedButton(HWND button, HDC target, int style, bool hot) {
  RECT client;
  GetClientRect(button, &client);
  int width = client.right;
  int height = client.bottom;
  if (width <= 0 || height <= 0) return;
  const Scheme& scheme = kSchemes[style >= 1 && style <= 3 ? style - 1 : 0];

  const Canvas canvas(target, width, height);
  if (canvas.empty()) return;
  HDC memory = canvas.dc();
  DWORD* pixels = canvas.pixels();
  for (int i = 0; i < width * height; ++i) pixels[i] = kUnpainted;

  const UINT dpi = LayoutDpiOf(button);
  const float scale = dpi / 96.0f;
  // With nothing of the parent's to show, corners stay square rather than show unpainted pixels.
  const float radius =
      DrawParentBackground(button, memory, pixels, width, height) ? kCornerRadius * scale : 0;
  LRESULT uiState = SendMessageW(button, WM_QUERYUISTATE, 0, 0);
  bool disabled = !IsWindowEnabled(button);
  FaceState state = {};
  state.pressed = !disabled && (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  state.focused = !disabled && GetFocus() == button && !(uiState & UISF_HIDEFOCUS);
  state.isDefault =
      !disabled && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  const Look& look = disabled        ? scheme.disabled
                     : state.pressed ? scheme.pressed
                     : hot           ? scheme.hot
                                     : scheme.normal;
  DrawFace(pixels, width, height, radius, scale, scheme, look, state);

  const int across = ScaledForDpi(6, dpi), down = ScaledForDpi(3, dpi);
  RECT captionArea = {across, down, width - across, height - down};
  if (state.pressed) OffsetRect(&captionArea, ScaledForDpi(1, dpi), ScaledForDpi(1, dpi));
  DrawCaption(button, memory, captionArea, look, disabled ? CLR_INVALID : scheme.textShadow,
              (uiState & UISF_HIDEACCEL) != 0);

  BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
}

ProgressColours ProgressColoursOf(int style) {
  const Scheme& scheme = kSchemes[style - 1];
  return {scheme.normal.top,  scheme.normal.bottom, scheme.normal.border,
          scheme.normal.text, scheme.pressed.top,   scheme.defaultRing};
}

// Owners of GDI and USER objects: each frees what it holds when it goes, so no caller pairs a
// creation with a release by hand. They move but never copy.
#pragma once

#include <windows.h>

template <typename Handle, void (*Free)(Handle)>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { Reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void Reset() {
    if (handle_) Free(handle_);
    handle_ = nullptr;
  }
  Handle handle_ = nullptr;
};

namespace owned_free {
inline void Bitmap(HBITMAP bitmap) { DeleteObject(bitmap); }
inline void Font(HFONT font) { DeleteObject(font); }
inline void MemoryDc(HDC dc) { DeleteDC(dc); }
inline void Icon(HICON icon) { DestroyIcon(icon); }
}  // namespace owned_free

using OwnedBitmap = Owned<HBITMAP, owned_free::Bitmap>;
using OwnedFont = Owned<HFONT, owned_free::Font>;
using OwnedMemoryDc = Owned<HDC, owned_free::MemoryDc>;
using OwnedIcon = Owned<HICON, owned_free::Icon>;

// The screen's device context, for as long as it is in scope.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// An object selected into a device context, the one it replaced put back when this goes.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), replaced_(SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (replaced_) SelectObject(dc_, replaced_);
  }

 private:
  HDC dc_;
  HGDIOBJ replaced_;
};

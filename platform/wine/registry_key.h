// The owner of an open registry key: closed when the owner goes.
#pragma once

#include <windows.h>

class OwnedKey {
 public:
  OwnedKey() = default;
  ~OwnedKey() { Close(); }
  OwnedKey(const OwnedKey&) = delete;
  OwnedKey& operator=(const OwnedKey&) = delete;
  HKEY get() const { return key_; }
  // Where a function that opens a key puts it; the key held before is closed first.
  HKEY* Receive() {
    Close();
    return &key_;
  }

 private:
  void Close() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }
  HKEY key_ = nullptr;
};

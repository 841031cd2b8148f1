// The owner of a Windows handle: closed when the owner goes, or earlier where the closing's own
// result matters. Windows says "no handle" with NULL (a process, a thread) or with
// INVALID_HANDLE_VALUE (a file, a snapshot, a search); the owner knows both.
#pragma once

#include <windows.h>

template <typename Closing>
class BasicOwnedHandle {
 public:
  explicit BasicOwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~BasicOwnedHandle() { Close(); }
  BasicOwnedHandle(const BasicOwnedHandle&) = delete;
  BasicOwnedHandle& operator=(const BasicOwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool IsValid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // The handle, no longer owned.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  // 0, or the system's error code of the closing, which for a written file may be its last word.
  DWORD Close() {
    const bool valid = IsValid();
    const HANDLE handle = Release();
    if (!valid) return 0;
    return Closing::Close(handle) ? 0 : GetLastError();
  }

 private:
  HANDLE handle_;
};

struct ClosedByCloseHandle {
  static BOOL Close(HANDLE handle) { return CloseHandle(handle); }
};
struct ClosedByFindClose {
  static BOOL Close(HANDLE search) { return FindClose(search); }
};

using OwnedHandle = BasicOwnedHandle<ClosedByCloseHandle>;
// A search by FindFirstFileW.
using OwnedSearch = BasicOwnedHandle<ClosedByFindClose>;

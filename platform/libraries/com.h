// COM, for the shell's run as administrator and the taskbar's progress. ole32 is loaded only when
// they are wanted, never at start-up, where every DLL adds to the time before the first box; its
// functions are looked up at each use, so that no static is shared by the threads using it.
#pragma once

#include <windows.h>

// COM on the calling thread in a single-threaded apartment, from Enter until the owner leaves or
// goes.
class ComApartment {
 public:
  ComApartment() = default;
  ~ComApartment() { Leave(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // True once the thread is in the apartment.
  bool Enter();
  void Leave();

 private:
  bool entered_ = false;
};

// CoCreateInstance for an in-process object.
HRESULT CreateComObject(REFCLSID type, REFIID kind, void** object);

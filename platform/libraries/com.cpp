/*
 * Enters and leaves COM and creates its objects through functions looked up in ole32, so a missing
 * one becomes a failed Enter or E_NOTIMPL.
 */
#include "platform/libraries/com.h"

#include <objbase.h>

#include "platform/libraries/dll_search.h"

namespace {
HMODULE Ole32() { return LoadSystemLibrary(L"ole32.dll"); }
}  // namespace

bool ComApartment::Enter() {
  if (entered_) return true;
  const auto initialise = SYSTEM_FUNCTION(Ole32(), CoInitializeEx);
  // S_FALSE, for a thread already in such an apartment, succeeds too and needs its own
  // CoUninitialize; a failure must not get one.
  entered_ = initialise && SUCCEEDED(initialise(nullptr, COINIT_APARTMENTTHREADED));
  return entered_;
}

void ComApartment::Leave() {
  if (!entered_) return;
  entered_ = false;
  if (const auto uninitialise = SYSTEM_FUNCTION(Ole32(), CoUninitialize)) uninitialise();
}

HRESULT CreateComObject(REFCLSID type, REFIID kind, void** object) {
  const auto create = SYSTEM_FUNCTION(Ole32(), CoCreateInstance);
  if (!create) return E_NOTIMPL;
  return create(type, nullptr, CLSCTX_INPROC_SERVER, kind, object);
}

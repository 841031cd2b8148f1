/*
 * Shows UTF-8 text in ownerless message boxes; the widened temporaries last until MessageBoxW
 * returns.
 */
#include <windows.h>

#include "platform/internal.h"

void ShowMessageBox(const char* text, BoxIcon icon, const char* caption) {
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MessageBoxFlags(icon));
}

bool AskToRetry(const char* text, const char* caption) {
  return IsRetryButton(
      MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), RetryBoxFlags()));
}

/*
 * Turns the program's box choices into MessageBoxW's numbers and reads its answer back, without
 * windows.h.
 */
#include "platform/internal.h"

namespace {
constexpr unsigned kTaskModal = 0x2000;      // MB_TASKMODAL
constexpr unsigned kRetryCancel = 0x5;       // MB_RETRYCANCEL
constexpr unsigned kIconError = 0x10;        // MB_ICONERROR
constexpr unsigned kIconInformation = 0x40;  // MB_ICONINFORMATION
constexpr int kRetry = 4;                    // IDRETRY
}  // namespace

unsigned MessageBoxFlags(BoxIcon icon) {
  return icon == BoxIcon::Information ? kTaskModal | kIconInformation : kTaskModal;
}

// 0x2000 | 0x5 | 0x10 gives 0x2015; the task-modal bit blocks the thread's windows although the
// box has no owner.
unsigned RetryBoxFlags() { return kTaskModal | kRetryCancel | kIconError; }

bool IsRetryButton(int result) { return result == kRetry; }

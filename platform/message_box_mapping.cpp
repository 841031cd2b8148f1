#include "platform/internal.h"

namespace {
constexpr unsigned kSystemModal = 0x1000;  // MB_SYSTEMMODAL
constexpr unsigned kTaskModal = 0x2000;    // MB_TASKMODAL
}  // namespace

unsigned MessageBoxFlags(int style) {
  const unsigned flags = static_cast<unsigned>(style);
  return (flags & kSystemModal) ? flags : flags | kTaskModal;
}

int MessageBoxResult(int button) {
  // IDOK..IDNO (1..7) become 0..6; anything else, failure included, reads as OK.
  return (button >= 1 && button <= 7) ? button - 1 : 0;
}

#include "platform/internal.h"

namespace {
constexpr unsigned kTaskModal = 0x2000;      // MB_TASKMODAL
constexpr unsigned kIconError = 0x10;        // MB_ICONERROR
constexpr unsigned kIconInformation = 0x40;  // MB_ICONINFORMATION
}  // namespace

unsigned MessageBoxFlags(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return kTaskModal | kIconInformation;
    case BoxIcon::Error:
      return kTaskModal | kIconError;
    case BoxIcon::None:
      break;
  }
  return kTaskModal;
}

#include "platform/internal.h"

// Only failures come here: an error code of 0 (none recorded) is still a failure.
FileFault FileFaultOf(unsigned long systemError) {
  switch (systemError) {
    case 32:  // ERROR_SHARING_VIOLATION
    case 33:  // ERROR_LOCK_VIOLATION
      return FileFault::InUse;
    case 5:   // ERROR_ACCESS_DENIED
    case 19:  // ERROR_WRITE_PROTECT
      return FileFault::DeniedOrReadOnly;
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
      return FileFault::DiskFull;
  }
  return FileFault::Other;
}

#include "platform/file_retry.h"

bool MayPassBySelf(unsigned long systemError, TargetState target) {
  switch (systemError) {
    case 32:  // ERROR_SHARING_VIOLATION
    case 33:  // ERROR_LOCK_VIOLATION
      return true;
    case 5:  // ERROR_ACCESS_DENIED: also what a file pending deletion or held by a scanner gives
      return target == TargetState::File;
  }
  return false;
}

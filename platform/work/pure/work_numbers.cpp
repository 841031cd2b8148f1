#include "platform/work/pure/work_numbers.h"

uint32_t WorkNumbers::Begin() {
  if (++current_ == 0) ++current_;
  goingOn_ = true;
  return current_;
}

bool WorkNumbers::End(uint32_t number) {
  if (!goingOn_ || number != current_) return false;
  goingOn_ = false;
  return true;
}

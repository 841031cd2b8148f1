// Which long work is going on, by number: the news that a work's handler returned names the
// work, so that news arriving late, once another work has begun, ends nothing.
#pragma once

#include <stdint.h>

class WorkNumbers {
 public:
  // A work begins: its number, never 0 and never that of the work before.
  uint32_t Begin();
  // The work numbered `number` ended: true when that is the work going on, which is then over;
  // false for any other number, and for the same one again.
  bool End(uint32_t number);
  bool GoingOn() const { return goingOn_; }
  uint32_t current() const { return current_; }

 private:
  uint32_t current_ = 0;
  bool goingOn_ = false;
};

/*
 * Pins the values exchanged with Windows: the flags a message box is opened with, the button id
 * that means Retry, and the fault group each system error code falls into.
 */
#include <gtest/gtest.h>

#include "platform/internal.h"

namespace {
TEST(MessageBoxFlags, TaskModalWithTheIcon) {
  EXPECT_EQ(MessageBoxFlags(BoxIcon::None), 0x2000u);
  // The information icon adds 0x40 to the task-modal 0x2000.
  EXPECT_EQ(MessageBoxFlags(BoxIcon::Information), 0x2040u);
  EXPECT_EQ(RetryBoxFlags(), 0x2015u);  // task-modal, error icon, Retry and Cancel
  EXPECT_TRUE(IsRetryButton(4));
  // 10 is Windows' Try Again button, a different id from Retry's 4.
  for (int other : {0, 1, 2, 3, 5, 10, 11}) EXPECT_FALSE(IsRetryButton(other)) << other;
}

TEST(FileFaultOf, GroupsTheSystemsErrorCodesByRemedy) {
  const struct {
    unsigned long error;
    FileFault fault;
  } cases[] = {
      {32, FileFault::InUse},  // sharing violation
      {33, FileFault::InUse},  // lock violation
      {5, FileFault::DeniedOrReadOnly},
      {19, FileFault::DeniedOrReadOnly},  // write-protected medium
      {39, FileFault::DiskFull},
      {112, FileFault::DiskFull},
      {2, FileFault::Other},  // file not found
      {3, FileFault::Other},  // path not found
      {0, FileFault::Other},
      {1392, FileFault::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFaultOf(c.error), c.fault) << c.error;
}
}  // namespace

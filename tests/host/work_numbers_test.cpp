// The news that a work ended ends that work only: never a later one, never twice.
#include "platform/work/pure/work_numbers.h"

#include <gtest/gtest.h>

namespace {
TEST(WorkNumbers, AWorkEndsByItsOwnNumberOnce) {
  WorkNumbers numbers;
  EXPECT_FALSE(numbers.GoingOn());
  EXPECT_FALSE(numbers.End(0));
  const uint32_t work = numbers.Begin();
  EXPECT_NE(work, 0u);
  EXPECT_TRUE(numbers.GoingOn());
  EXPECT_FALSE(numbers.End(work + 1));
  EXPECT_TRUE(numbers.GoingOn());
  EXPECT_TRUE(numbers.End(work));
  EXPECT_FALSE(numbers.GoingOn());
  // The window hears of the end twice: once after the box, once from the work thread's message.
  EXPECT_FALSE(numbers.End(work));
}

TEST(WorkNumbers, LateNewsOfAnEarlierWorkEndsNothingOfALaterOne) {
  WorkNumbers numbers;
  const uint32_t first = numbers.Begin();
  ASSERT_TRUE(numbers.End(first));
  const uint32_t second = numbers.Begin();
  EXPECT_NE(second, first);
  EXPECT_FALSE(numbers.End(first));
  EXPECT_TRUE(numbers.GoingOn());
  EXPECT_EQ(numbers.current(), second);
  EXPECT_TRUE(numbers.End(second));
}
}  // namespace

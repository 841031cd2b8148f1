// A handler test starts from a clean fake and no found names, and ends by checking that every
// text handed out was released and none that was not.
#pragma once

#include <gtest/gtest.h>

#include "app/globals.h"
#include "tests/host/fake_platform.h"

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    FoundExtransName = FoundPatchName = nullptr;
  }
  void TearDown() override {
    ReleaseGlobalTexts();
    FoundExtransName = FoundPatchName = nullptr;
    EXPECT_TRUE(fake.liveTexts.empty()) << "a text was never released";
    EXPECT_TRUE(fake.foreignReleases.empty()) << "released a text it did not own";
    ResetFake();
  }
};

#include "app/program.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
TEST(ProgramMain, RunsTheLoopForTheMainWindowLoadedOnAReadyRuntime) {
  ResetFake();
  ProgramMain();
  EXPECT_EQ(fake.startWindow, &MainWindow);
  EXPECT_EQ(fake.loopRanWith, &MainWindow);
}

TEST(MainWindow, BindsTheHandlersToTheirEvents) {
  EXPECT_EQ(MainWindow.created, &HandleWindowCreated);
  const struct {
    int id;
    Routine clicked;
  } bindings[] = {{3, HandleInstallClicked}, {1, HandleUninstallClicked}, {2, HandleForumClicked}};
  ASSERT_EQ(MainWindow.buttonCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MainWindow.buttons[i].id, bindings[i].id);
    EXPECT_EQ(MainWindow.buttons[i].clicked, bindings[i].clicked);
  }
}
}  // namespace

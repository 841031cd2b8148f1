/*
 * Runs the program and builds its window description on a fake platform, to check that the
 * release's title and picture and the button handlers reach the main window.
 */
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "patch/handlers.h"
#include "platform/platform.h"
#include "tests/host/fake_platform.h"

namespace {
TEST(ProgramMain, RunsTheLoopForTheReleasesWindowLoadedOnAReadyRuntime) {
  TestRelease second = ThisGameRelease();
  second.spec.title = "Saltmere ～潮声之町～";
  second.picture = "another picture";
  // The fake must hold the second release before ProgramMain runs, since the window is built from
  // whichever release is found then.
  ResetFake(second);
  ProgramMain();
  ASSERT_NE(fake.startWindow, nullptr);
  EXPECT_EQ(fake.loopRanWith, fake.startWindow);
  EXPECT_STREQ(fake.startWindow->title, "Saltmere ～潮声之町～");
  // The picture is a range of bytes between two pointers, so it is compared by its length and not
  // as a terminated text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fake.startWindow->picture),
                        fake.startWindow->pictureEnd - fake.startWindow->picture),
            "another picture");
}

TEST(MainWindow, BindsTheHandlersToTheirEvents) {
  ResetFake();
  const WindowDescription window = MainWindowOf(CurrentRelease());
  EXPECT_EQ(window.created, &HandleWindowCreated);
  const struct {
    int id;
    // Ids are not positions: the first button has id 3, so the order of the rows matters as well
    // as each pairing.
    Routine clicked;
  } bindings[] = {{3, HandleInstallClicked}, {1, HandleUninstallClicked}, {2, HandleForumClicked}};
  ASSERT_EQ(window.buttonCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.buttons[i].id, bindings[i].id);
    EXPECT_EQ(window.buttons[i].clicked, bindings[i].clicked);
  }
}
}  // namespace

// The start-up check: what the user sees inside a game directory and anywhere else.
#include <gtest/gtest.h>

#include "patch/handlers.h"
#include "tests/host/fake_platform.h"

namespace {
const FakeBox kNotice = {"本补丁仅供学习交流使用，请于下载24后删除~！", FakeBoxKind::Plain,
                         "说明什么的", true};
const FakeBox kNotAGame = {"本程序需要《Brindlemoor》的游戏目录下才能够运行",
                           FakeBoxKind::Information, "错误", true};

// What lies beside the program at the start, and the one message box and window state that must
// follow.
struct Case {
  const char* what;
  std::vector<std::string> files, directories;
  FakeBox box;
  bool shown;  // otherwise the window is destroyed unseen
};

// The marker must be a file and is found whatever its letter case; a backup with a longer name or
// a directory of the same name does not count.
TEST(HandleWindowCreated, ShowsTheNoticeAndTheWindowOnlyBesideExtrans) {
  const Case cases[] = {
      {"extrans.dll beside the program", {"extrans.dll"}, {}, kNotice, true},
      {"in other letter case", {"ExTrans.DLL"}, {}, kNotice, true},
      {"nothing there", {}, {}, kNotAGame, false},
      {"other files only", {"patch.xp3", "extrans.dll.bak"}, {}, kNotAGame, false},
      {"a directory named extrans.dll", {}, {"extrans.dll"}, kNotAGame, false},
  };
  for (const Case& c : cases) {
    ResetFake();
    // One byte of content is enough, since only the presence of the name decides here.
    for (const std::string& name : c.files) fake.files[name] = "x";
    fake.directories.insert(c.directories.begin(), c.directories.end());
    HandleWindowCreated();
    // Comparing the whole list also fails on a second box, so exactly one is shown either way.
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{c.box}) << c.what;
    EXPECT_EQ(fake.windowShown, c.shown) << c.what;
    EXPECT_EQ(fake.windowDestroyed, !c.shown) << c.what;
    // The check only looks: it neither writes a file nor, as the count below shows, takes one
    // away.
    EXPECT_TRUE(fake.written.empty()) << c.what;
    EXPECT_EQ(fake.files.size(), c.files.size()) << c.what << ": nothing is deleted";
  }
}

// With another release set, extrans.dll no longer opens the window, which shows that the marker
// and both texts come from the release and are not fixed in the code. The caption of the refusal
// stays the same for both games.
TEST(HandleWindowCreated, LooksForTheReleasesMarkerAndShowsItsTexts) {
  TestRelease second = ThisGameRelease();
  second.spec.marker = "saltmere_engine.dll";
  second.spec.missingFolderText = "请把本程序放到《Saltmere》的游戏目录里再运行。";
  second.spec.noticeText = "本汉化补丁免费发布。\n有问题请到论坛反馈。";
  second.spec.noticeCaption = "灯鱼汉化组的话";
  const struct {
    const char* what;
    // The file on disk differs from the release's marker in letter case, so this name too is
    // matched without regard to case.
    const char* file;
    FakeBox box;
    bool shown;
  } cases[] = {
      {"beside its own marker",
       "Saltmere_Engine.dll",
       {second.spec.noticeText, FakeBoxKind::Plain, second.spec.noticeCaption, true},
       true},
      {"beside this game's marker only",
       "extrans.dll",
       {second.spec.missingFolderText, FakeBoxKind::Information, "错误", true},
       false},
  };
  for (const auto& c : cases) {
    ResetFake(second);
    fake.files[c.file] = "x";
    HandleWindowCreated();
    EXPECT_EQ(fake.boxes, std::vector<FakeBox>{c.box}) << c.what;
    EXPECT_EQ(fake.windowShown, c.shown) << c.what;
  }
}
}  // namespace

#include <gtest/gtest.h>

#include "app/globals.h"
#include "patch/handlers.h"
#include "tests/host/handler_test.h"

namespace {
using Calls = std::vector<std::string>;

using HandleWindowCreatedTest = HandlerTest;

TEST_F(HandleWindowCreatedTest, InsideAGameDirectoryShowsTheNoticeThenTheWindow) {
  fake.files["C:\\Games\\Brindlemoor\\extrans.dll"] = "ExTrans.DLL";
  HandleWindowCreated();
  const Calls expected = {
      "EnableControlSkin(1)",
      "GetRunDirectory",
      "JoinTexts(C:\\Games\\Brindlemoor, \\extrans.dll)",
      "ReleaseText(C:\\Games\\Brindlemoor)",
      "FindFileName(C:\\Games\\Brindlemoor\\extrans.dll)",
      "ReleaseText(C:\\Games\\Brindlemoor\\extrans.dll)",
      "ReleaseText((absent))",
      "ShowMessageBox(本补丁仅供学习交流使用，请于下载24后删除~！, 0, 说明什么的)",
      "SetWindowVisible(窗口, true)",
      "CloseFileSearch(open)",
  };
  EXPECT_EQ(fake.calls, expected);
  EXPECT_STREQ(FoundExtransName, "ExTrans.DLL");
  EXPECT_EQ(fake.openSearches, 0);
}

TEST_F(HandleWindowCreatedTest, ElsewhereShowsTheErrorAndRequestsDestruction) {
  fake.runDirectory = "D:";  // a drive root: the pattern is still the root's extrans.dll
  HandleWindowCreated();
  const Calls expected = {
      "EnableControlSkin(1)",
      "GetRunDirectory",
      "JoinTexts(D:, \\extrans.dll)",
      "ReleaseText(D:)",
      "FindFileName(D:\\extrans.dll)",
      "ReleaseText(D:\\extrans.dll)",
      "ReleaseText((absent))",
      "ShowMessageBox(本程序需要《Brindlemoor》的游戏目录下才能够运行, 64, 错误)",
      "DestroyMainWindow(窗口)",
      "CloseFileSearch(empty)",
  };
  EXPECT_EQ(fake.calls, expected);
  EXPECT_EQ(FoundExtransName, nullptr);
}

TEST_F(HandleWindowCreatedTest, ReplacesAnEarlierResultAndReleasesIt) {
  fake.files["C:\\Games\\Brindlemoor\\extrans.dll"] = "extrans.dll";
  HandleWindowCreated();
  AnsiText first = FoundExtransName;
  fake.calls.clear();
  HandleWindowCreated();
  EXPECT_NE(FoundExtransName, first);
  EXPECT_EQ(fake.liveTexts.count(first), 0u) << "the earlier result was not released";
  EXPECT_EQ(fake.liveTexts.size(), 1u);
}
}  // namespace

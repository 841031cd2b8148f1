// The three buttons' handlers against the recording fake.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "forum_address.h"
#include "patch/handlers.h"
#include "payloads/payloads.h"
#include "tests/host/handler_test.h"

namespace {
using Calls = std::vector<std::string>;

const std::string kArchive = "C:\\Games\\Brindlemoor\\patch.xp3";
const std::string kExecutable = "C:\\Games\\Brindlemoor\\Tarnwick.exe";

class ButtonsTest : public HandlerTest {
 protected:
  // The calls that show message boxes, in order.
  static Calls Boxes() {
    Calls boxes;
    for (const std::string& call : fake.calls)
      if (call.rfind("ShowMessageBox(", 0) == 0) boxes.push_back(call);
    return boxes;
  }
};

TEST_F(ButtonsTest, InstallWritesBothPayloadsInOrderThenReportsSuccess) {
  HandleInstallClicked();
  const Calls expected = {
      "GetRunDirectory",
      "JoinTexts(C:\\Games\\Brindlemoor, \\patch.xp3)",
      "ReleaseText(C:\\Games\\Brindlemoor)",
      "WriteWholeFile(" + kArchive + ")",
      "ReleaseText(" + kArchive + ")",
      "GetRunDirectory",
      "JoinTexts(C:\\Games\\Brindlemoor, \\Tarnwick.exe)",
      "ReleaseText(C:\\Games\\Brindlemoor)",
      "WriteWholeFile(" + kExecutable + ")",
      "ReleaseText(" + kExecutable + ")",
      "ShowMessageBox(汉化安装成功, 0, 成功啦)",
  };
  EXPECT_EQ(fake.calls, expected);
  // Each file gets its own record, the stored one itself.
  EXPECT_EQ(fake.written[kArchive], ArchivePayload.record);
  EXPECT_EQ(fake.written[kExecutable], GameExecutablePayload.record);
}

struct InstallFailureCase {
  const char* what;
  int archiveFailure, executableFailure;  // 0: written
  std::string report;
};

TEST_F(ButtonsTest, InstallNamesEveryFileThatFailedAndStillWritesTheOther) {
  const InstallFailureCase cases[] = {
      {"read-only archive", 5, 0,
       "汉化没有安装完整，以下文件未能写入：\n\npatch.xp3\n原因：reason 5\n"
       "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program Files）"
       "中，请右键点击本程序，选择“以管理员身份运行”。"},
      {"running game", 0, 32,
       "汉化没有安装完整，以下文件未能写入：\n\nTarnwick.exe\n原因：reason 32\n"
       "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。"},
      {"full disk", 112, 112,
       "汉化没有安装完整，以下文件未能写入：\n\npatch.xp3\n原因：reason 112\n"
       "磁盘空间不足。请清理出足够的空间，然后再试一次。\n\nTarnwick.exe\n原因：reason 112\n"
       "磁盘空间不足。请清理出足够的空间，然后再试一次。"},
      {"something else", 0, 1392,
       "汉化没有安装完整，以下文件未能写入：\n\nTarnwick.exe\n原因：reason 1392\n"
       "请确认游戏目录可以写入，然后再试一次。"},
  };
  for (const InstallFailureCase& c : cases) {
    ResetFake();
    if (c.archiveFailure) fake.failingWrites[kArchive] = c.archiveFailure;
    if (c.executableFailure) fake.failingWrites[kExecutable] = c.executableFailure;
    HandleInstallClicked();
    EXPECT_EQ(fake.written.count(kArchive), c.archiveFailure ? 0u : 1u) << c.what;
    EXPECT_EQ(fake.written.count(kExecutable), c.executableFailure ? 0u : 1u) << c.what;
    EXPECT_EQ(
        std::count(fake.calls.begin(), fake.calls.end(), "WriteWholeFile(" + kExecutable + ")"), 1)
        << c.what << ": the executable is attempted whatever became of the archive";
    EXPECT_EQ(Boxes(), Calls{"ShowMessageBox(" + c.report + ", 16, 安装失败)"}) << c.what;
    EXPECT_TRUE(fake.liveTexts.empty()) << c.what;
  }
}

TEST_F(ButtonsTest, UninstallWithoutAnArchiveDeletesNothing) {
  HandleUninstallClicked();
  const Calls expected = {
      "GetRunDirectory",
      "JoinTexts(C:\\Games\\Brindlemoor, \\patch.xp3)",
      "ReleaseText(C:\\Games\\Brindlemoor)",
      "FindFileName(" + kArchive + ")",
      "ReleaseText((absent))",
      "ShowMessageBox(您还没有安装汉化, 64, 错误)",
      "ReleaseText(" + kArchive + ")",
      "CloseFileSearch(empty)",
  };
  EXPECT_EQ(fake.calls, expected);
  EXPECT_EQ(FoundPatchName, nullptr);
}

TEST_F(ButtonsTest, UninstallDeletesTheArchiveFoundAndSaysSo) {
  fake.files[kArchive] = "PATCH.XP3";
  HandleUninstallClicked();
  const Calls expected = {
      "GetRunDirectory",
      "JoinTexts(C:\\Games\\Brindlemoor, \\patch.xp3)",
      "ReleaseText(C:\\Games\\Brindlemoor)",
      "FindFileName(" + kArchive + ")",
      "ReleaseText((absent))",
      "DeleteFileAt(" + kArchive + ")",
      "ShowMessageBox(汉化卸载成功，感谢使用！, 64, 成功)",
      "ReleaseText(" + kArchive + ")",
      "CloseFileSearch(open)",
  };
  EXPECT_EQ(fake.calls, expected);
  EXPECT_STREQ(FoundPatchName, "PATCH.XP3");
}

TEST_F(ButtonsTest, UninstallReplacesTheFoundNameOnEveryClick) {
  fake.files[kArchive] = "patch.xp3";
  HandleUninstallClicked();
  AnsiText first = FoundPatchName;
  ASSERT_NE(first, nullptr);
  HandleUninstallClicked();
  EXPECT_NE(FoundPatchName, first);
  EXPECT_EQ(fake.liveTexts.count(first), 0u) << "the earlier name was not released";
  fake.files.clear();
  HandleUninstallClicked();
  EXPECT_EQ(FoundPatchName, nullptr);
  EXPECT_EQ(fake.openSearches, 0);
}

TEST_F(ButtonsTest, UninstallThatCannotDeleteSaysWhy) {
  fake.files[kArchive] = "patch.xp3";
  fake.failingDeletes[kArchive] = 32;
  HandleUninstallClicked();
  EXPECT_EQ(Boxes(), Calls{"ShowMessageBox(汉化没有卸载，以下文件未能删除：\n\npatch.xp3\n"
                           "原因：reason 32\n文件正被其他程序使用。请先关闭正在运行的游戏，"
                           "然后再试一次。, 16, 卸载失败)"});
  EXPECT_EQ(fake.calls.back(), "CloseFileSearch(open)");
}

TEST_F(ButtonsTest, ForumOpensTheAddressOnEveryClickAndTouchesNothingElse) {
  HandleForumClicked();
  HandleForumClicked();
  const std::string open = std::string("OpenUrl(") + FORUM_ADDRESS_TEXT + ")";
  EXPECT_EQ(fake.calls, (Calls{open, open}));
}
}  // namespace

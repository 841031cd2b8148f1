#include "patch/failure_report.h"

namespace {
// System error codes that have a remedy of their own.
constexpr int kAccessDenied = 5;
constexpr int kWriteProtected = 19;
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;
constexpr int kHandleDiskFull = 39;
constexpr int kDiskFull = 112;

AnsiText Append(AnsiText owned, AnsiText more) {
  AnsiText joined = JoinTexts(owned, more);
  ReleaseText(owned);
  return joined;
}

// What the player can do about a failure, by its system error code.
AnsiText RemedyFor(int failure) {
  switch (failure) {
    case kSharingViolation:
    case kLockViolation:
      return "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。";
    case kAccessDenied:
    case kWriteProtected:
      return "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program "
             "Files）中，请右键点击本程序，选择“以管理员身份运行”。";
    case kHandleDiskFull:
    case kDiskFull:
      return "磁盘空间不足。请清理出足够的空间，然后再试一次。";
    default:
      return "请确认游戏目录可以写入，然后再试一次。";
  }
}
}  // namespace

AnsiText AppendFailure(AnsiText report, AnsiText targetName, int failure) {
  report = Append(report, "\n\n");
  report = Append(report, targetName + 1);
  report = Append(report, "\n原因：");
  AnsiText reason = DescribeFailure(failure);
  report = Append(report, reason);
  ReleaseText(reason);
  report = Append(report, "\n");
  return Append(report, RemedyFor(failure));
}

#include "patch/failure_report.h"

namespace {
// What the player can do about a fault.
const char* RemedyFor(FileFault fault) {
  switch (fault) {
    case FileFault::InUse:
      return "文件正被其他程序使用。请先关闭正在运行的游戏，然后再试一次。";
    case FileFault::DeniedOrReadOnly:
      return "请去掉该文件的“只读”属性后再试一次；如果游戏位于受保护的文件夹（例如 Program "
             "Files）中，请右键点击本程序，选择“以管理员身份运行”。";
    case FileFault::DiskFull:
      return "磁盘空间不足。请清理出足够的空间，然后再试一次。";
    case FileFault::Protected:
      return "游戏位于受保护的文件夹（例如 Program Files）中，需要管理员权限才能修改其中的文件。"
             "请点击“重试”，以管理员身份完成（Windows 会请您确认）。";
    case FileFault::Blocked:
      return "安全软件（杀毒软件）拦截或删除了该文件。该文件是汉化组提供的汉化文件，"
             "请在安全软件的隔离区中恢复该文件，或在安全软件中允许它，然后点击“重试”。";
    case FileFault::NotAsWritten:
      return "可能是安全软件改动了该文件，或者磁盘出现了错误。"
             "请检查安全软件的记录和磁盘，然后再试一次。";
    case FileFault::None:
    case FileFault::Other:
      break;
  }
  return "请确认游戏目录可以写入，然后再试一次。";
}
}  // namespace

void AppendFailure(Text& report, const char* fileName, const FileOutcome& outcome) {
  report.Append("\n\n").Append(fileName).Append("\n原因：");
  // The system has no words for a file that holds other bytes than were written.
  if (outcome.fault == FileFault::NotAsWritten)
    report.Append("写入后读回的内容与汉化组提供的不一致。");
  else
    report.Append(outcome.reason);
  report.Append("\n");
  // Whoever Windows could name as holding the file says more than the fault alone.
  const Holders& holders = outcome.holders;
  if (outcome.fault == FileFault::InUse && holders.runningImage)
    report.Append(fileName).Append("（游戏本身）正在运行，请先退出游戏，然后再试一次。");
  else if (outcome.fault == FileFault::InUse && !holders.programs.empty())
    report.Append("以下程序正在使用该文件：")
        .Append(holders.programs)
        .Append("。请先关闭这些程序，然后再试一次。");
  else
    report.Append(RemedyFor(outcome.fault));
}

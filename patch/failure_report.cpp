#include "patch/failure_report.h"

#include <string.h>

#include "payloads/release.h"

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
    case FileFault::Link:
      return "请把这个链接移出游戏目录或删除它（删除链接不会删除它所指向的文件），然后再试一次。";
    case FileFault::WrongKind:
      return "请把它改名或移到别处，然后再试一次。";
    case FileFault::NotAFile:
      return "请把它删除或移出游戏目录，然后再试一次。";
    case FileFault::Damaged:          // named with its folder below
    case FileFault::KeptCopyMissing:  // named with the game's file below
    case FileFault::KeptCopyChanged:
    case FileFault::Cancelled:  // told in a box of its own
    case FileFault::None:
    case FileFault::Other:
      break;
  }
  return "请确认游戏目录可以写入，然后再试一次。";
}
// The game's file a kept copy was made of: the copy's name past the originals folder.
const char* FileKeptAs(const char* copy) {
  const char* folder = CurrentRelease().originalsFolder;
  const size_t length = folder ? strlen(folder) : 0;
  return length && strncmp(copy, folder, length) == 0 && copy[length] == '\\' ? copy + length + 1
                                                                              : copy;
}

// A kept original the player can get back another way: the game's file stays as it is until then.
void AppendKeptCopyAdvice(Text& report, const char* copy, bool missing) {
  const char* file = FileKeptAs(copy);
  report.Append("为了不把不对的文件放回游戏目录，本程序没有还原“")
      .Append(file)
      .Append("”，它仍是汉化后的版本。");
  if (missing)
    report.Append("如果这个原文件在安全软件的隔离区中，请把它恢复到原处，然后再试一次；");
  else
    report.Append("如果您有完好的原文件，请把它放回这里，然后再试一次；");
  report.Append("如果找不回来，请用游戏平台的“验证游戏文件完整性”功能或重新安装游戏取回原版的“")
      .Append(file)
      .Append("”，然后再按“卸载汉化”。");
}
}  // namespace

void AppendFailure(Text& report, const char* fileName, const FileOutcome& outcome) {
  report.Append("\n\n").Append(fileName).Append("\n原因：");
  // The system has no words for these faults of the program's own.
  if (outcome.fault == FileFault::NotAsWritten)
    report.Append("写入后读回的内容与汉化组提供的不一致。");
  else if (outcome.fault == FileFault::Link)
    report.Append(
        "这是一个链接（符号链接、目录联接或挂载点）。为了不改动游戏目录以外的文件，"
        "本程序不会经由链接读取、写入或删除任何文件。");
  else if (outcome.fault == FileFault::KeptCopyMissing)
    report.Append("安装汉化时保存在这里的原文件不见了（可能被安全软件隔离或删除了）。");
  else if (outcome.fault == FileFault::KeptCopyChanged)
    report.Append("这个原文件的内容与安装汉化时保存的不一致，可能被改动过或已损坏。");
  else if (outcome.fault == FileFault::WrongKind)
    report.Append(
        "这里已有一个同名的文件或文件夹，但类型不对（本该是文件的地方是文件夹，"
        "或本该是文件夹的地方是文件）。");
  else if (outcome.fault == FileFault::NotAFile)
    report.Append(
        "这不是普通文件，也不是文件夹，而是一个管道或设备。本程序不会读取、写入或删除这类项目。");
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
  else if (outcome.fault == FileFault::Damaged)
    report
        .Append(
            "为了不丢失游戏的原文件，本程序没有还原或删除任何文件。如果您有这个记录文件的备份，"
            "请把它放回原处，然后再试一次；如果没有，请把“")
        .Append(CurrentRelease().originalsFolder)
        .Append(
            "”文件夹移到游戏目录以外的地方保存好（其中的文件是游戏的原文件，需要时可以手动"
            "复制回游戏目录），然后再试一次。");
  else if (outcome.fault == FileFault::KeptCopyMissing ||
           outcome.fault == FileFault::KeptCopyChanged)
    AppendKeptCopyAdvice(report, fileName, outcome.fault == FileFault::KeptCopyMissing);
  else
    report.Append(RemedyFor(outcome.fault));
}

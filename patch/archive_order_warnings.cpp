#include "patch/archive_order_warnings.h"

#include "patch/archive_order.h"
#include "patch/payload_steps.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
const char kHowTheGameReads[] =
    "游戏会按编号依次读取 patch2.xp3、patch3.xp3 等补丁文件，一旦缺少某个编号，"
    "后面的文件就都不会被读取。";

bool ThereBesideProgram(unsigned long number) {
  return FileExistsBesideProgram(ArchiveNameOf(number).c_str());
}

bool WrittenByRelease(unsigned long number) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (ArchiveNumberOf(InstalledPayload(i).fileName) == number) return true;
  return false;
}

unsigned long HighestWrittenByRelease() {
  unsigned long highest = 0;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const unsigned long number = ArchiveNumberOf(InstalledPayload(i).fileName);
    if (number > highest) highest = number;
  }
  return highest;
}
}  // namespace

bool ArchiveOrderAllowsInstall() {
  const unsigned long highest = HighestWrittenByRelease();
  // A patch2.xp3 has nothing before it.
  if (highest <= kFirstArchiveNumber) return true;
  const unsigned long last = LastArchiveRead([highest](unsigned long number) {
    return number <= highest && (WrittenByRelease(number) || ThereBesideProgram(number));
  });
  Text unread;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const char* name = InstalledPayload(i).fileName;
    if (ArchiveNumberOf(name) > last) unread.Append("\n").Append(name);
  }
  if (unread.empty()) return true;
  Text text("游戏目录中没有 ");
  text.Append(ArchiveNameOf(last + 1)).Append("。\n\n").Append(kHowTheGameReads);
  text.Append("因此安装后，游戏不会读取本汉化补丁中的以下文件：").Append(unread);
  text.Append("\n\n游戏仍会显示原文，汉化不会生效。是否仍要安装？");
  return AskToGoAhead(text.c_str(), "补丁编号不连续");
}

bool ArchiveOrderAllowsRemoval() {
  const unsigned long now = LastArchiveRead(ThereBesideProgram);
  // The game reads no archive after one that removal could take away.
  if (now <= kFirstArchiveNumber) return true;
  RemovalForecast forecast;
  const auto stays = [&forecast](unsigned long number) {
    return !forecast.Deletes(ArchiveNameOf(number).c_str());
  };
  const unsigned long after =
      LastArchiveRead([&](unsigned long number) { return number <= now && stays(number); });
  Text unread;
  for (unsigned long number = after + 2; number <= now; ++number)
    if (stays(number)) unread.Append("\n").Append(ArchiveNameOf(number));
  if (unread.empty()) return true;
  Text text("卸载汉化将删除 ");
  text.Append(ArchiveNameOf(after + 1)).Append("。\n\n").Append(kHowTheGameReads);
  text.Append(
          "因此卸载后，以下文件虽然仍留在游戏目录中，但游戏不会再读取，"
          "其中的内容（例如其他补丁）将不再生效：")
      .Append(unread);
  text.Append("\n\n是否仍要卸载？");
  return AskToGoAhead(text.c_str(), "卸载后补丁编号不连续");
}

#include "patch/proton_prefix.h"

#include <string.h>

#include "patch/wine_overrides.h"
#include "platform/platform.h"

namespace {
// Wine's short word for the DLL beside the program first, then its own.
const char kNativeFirst[] = "n,b";

// The DLLs' file names, as the player sees them in the game folder: "version.dll、winmm.dll".
Text FileNamesOf(const Text& dlls) {
  Text names;
  for (const char* at = dlls.c_str(); *at;) {
    const char* end = strchr(at, ',');
    const size_t length = end ? static_cast<size_t>(end - at) : strlen(at);
    if (!names.empty()) names.Append("、");
    names.Append(at, length).Append(".dll");
    at += end ? length + 1 : length;
  }
  return names;
}

bool NeedsNoQuotes(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         strchr("._+-,=@%", c) || static_cast<unsigned char>(c) >= 0x80;
}

// The name as a word of a Linux shell's command line: in single quotes where it holds anything
// the shell would read otherwise (a blank, a quote, $, &, parentheses, ...).
Text ShellWord(const char* name) {
  bool plain = *name != '\0';
  for (const char* at = name; *at; ++at) plain = plain && NeedsNoQuotes(*at);
  if (plain) return Text(name);
  Text word("'");
  for (const char* at = name; *at; ++at) {
    if (*at == '\'')
      word.Append("'\\''");
    else
      word.Append(at, 1);
  }
  return static_cast<Text&&>(word.Append("'"));
}
}  // namespace

Text WithGamesPrefixAdvice(const char* text) {
  Text advised(text);
  if (!RunsUnderWine()) return advised;
  const Text dlls = DllsInstallationOverrides();
  if (dlls.empty()) return advised;
  const Text game = SteamAppIdOfProgramFolder();
  if (game.empty() || strcmp(ProtonPrefixAppId().c_str(), game.c_str()) == 0) return advised;
  advised
      .Append(
          "\n\n不过，本程序这次没有在游戏自己的 Proton 环境中运行。Steam 会为每个游戏单独"
          "创建一个 Wine 前缀，因此游戏读取不到本程序写入的设置，启动时不会加载汉化所需的 ")
      .Append(FileNamesOf(dlls))
      .Append(
          "，汉化也就不会生效。\n\n请在 Steam "
          "库中右键点击游戏，选择“属性”，在“通用”页的“启动选项”中"
          "输入：\nWINEDLLOVERRIDES=\"")
      .Append(dlls)
      .Append("=")
      .Append(kNativeFirst)
      .Append(
          "\" %command%\n\n或者在游戏目录中打开终端，用以下命令在游戏自己的 Proton "
          "环境中再运行一次本程序（需要先安装 protontricks）：\nprotontricks-launch --appid ")
      .Append(game)
      .Append(" ")
      .Append(ShellWord(ProgramFileName().c_str()));
  return advised;
}

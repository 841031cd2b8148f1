/*
 * Compares the digest of the game executable beside the program with those the release lists, and
 * asks the player before installing over a version that matches none. PrepareEditionCheck and
 * EditionAllowsInstall use the same file name, so the work started by the first serves the second.
 * A release without editions skips both the reading and the question.
 */
#include "patch/editions.h"

#include <string.h>

#include "payloads/release.h"
#include "platform/platform.h"

namespace {
bool IsListedEdition(const Release& release, const unsigned char (&digest)[kFileDigestSize]) {
  ReleaseEdition edition;
  // NextEdition moves `at` forward itself, so the loop has no step; `at` must start at zero to
  // visit the whole list.
  for (size_t at = 0; NextEdition(release, &at, &edition);)
    if (memcmp(edition.sha256, digest, kFileDigestSize) == 0) return true;
  return false;
}

// What was found, the editions the patch was made for, one a line, and the question.
Text Warning(const Release& release, DigestResult found) {
  const char* name = release.gameExecutableName;
  Text text;
  if (found == DigestResult::Absent)
    text.Append("游戏目录中没有找到游戏程序 ").Append(name).Append("。");
  else if (found == DigestResult::Unreadable)
    text.Append("无法读取游戏目录中的游戏程序 ")
        .Append(name)
        .Append("，不能确认它是本汉化补丁适用的版本。");
  else
    text.Append("游戏目录中的游戏程序 ").Append(name).Append(" 与本汉化补丁适用的版本不符。");
  text.Append("\n\n本汉化补丁适用于以下版本：");
  ReleaseEdition edition;
  for (size_t at = 0; NextEdition(release, &at, &edition);) text.Append("\n").Append(edition.name);
  text.Append("\n\n安装后，游戏可能无法启动。是否仍要安装？");
  return text;
}
}  // namespace

void PrepareEditionCheck() {
  const Release& release = CurrentRelease();
  if (release.editions) PrepareFileDigestBesideProgram(release.gameExecutableName);
}

bool EditionAllowsInstall() {
  const Release& release = CurrentRelease();
  if (!release.editions) return true;
  const PatchPayload* game = release.gameExecutable;
  unsigned char digest[kFileDigestSize];
  // The digest is only looked at when the result is Done; an absent or unreadable file goes
  // straight to the question.
  const DigestResult found = FileDigestBesideProgram(release.gameExecutableName, digest);
  // The release's own game executable, already installed, is as good as an edition.
  if (found == DigestResult::Done && (IsListedEdition(release, digest) ||
                                      (game && memcmp(digest, game->digest, kFileDigestSize) == 0)))
    return true;
  return AskToGoAhead(Warning(release, found).c_str(), "版本不符");
}

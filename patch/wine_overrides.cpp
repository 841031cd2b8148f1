#include "patch/wine_overrides.h"

#include <string.h>

#include "payloads/release.h"
#include "platform/platform.h"
#include "platform/text/pure/ascii_case.h"

namespace {
// What installation sets: the DLL beside the game first, Wine's builtin where there is none.
const char kNativeFirst[] = "native,builtin";
// The values that put the native DLL first already, as Wine reads them (letter case aside).
const char* const kNativeFirstValues[] = {"native", kNativeFirst, "n", "n,b"};
const char kDllEnding[] = ".dll";

bool PutsNativeFirst(const char* value) {
  for (const char* nativeFirst : kNativeFirstValues)
    if (SameIgnoringAsciiCase(value, nativeFirst)) return true;
  return false;
}

// The override's name for a payload that stands in for a system DLL: the file's name without
// ".dll", in lower case; empty for any other payload (one in a folder, not a DLL, a DLL the
// system has none of).
Text OverriddenDllOf(const PatchPayload& payload) {
  const char* name = payload.fileName;
  const size_t length = strlen(name);
  const size_t endingLength = sizeof kDllEnding - 1;
  if (strchr(name, '\\') || length <= endingLength ||
      !SameIgnoringAsciiCase(name + length - endingLength, kDllEnding) || !SystemHasDll(name))
    return Text();
  Text dll;
  for (const char* at = name; at < name + length - endingLength; ++at) {
    const char lower = LowerAscii(*at);
    dll.Append(&lower, 1);
  }
  return dll;
}

const char* GameProgram() { return CurrentRelease().gameExecutableName; }
}  // namespace

void PreferInstalledDllsUnderWine() {
  if (!RunsUnderWine()) return;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const Text dll = OverriddenDllOf(InstalledPayload(i));
    if (dll.empty()) continue;
    Text value, remembered;
    const bool had = ReadDllOverride(GameProgram(), dll.c_str(), value);
    // Installed again over what installation set: the player's value from before stays
    // remembered. Any other value is the player's as it is now.
    const bool setBefore = had && strcmp(value.c_str(), kNativeFirst) == 0 &&
                           RecallPlayersDllOverride(GameProgram(), dll.c_str(), remembered) !=
                               RememberedOverride::Nothing;
    const bool rememberedNow =
        setBefore ||
        RememberPlayersDllOverride(GameProgram(), dll.c_str(), had ? value.c_str() : nullptr);
    // A player's value that could not be remembered is never written over.
    if (had && (!rememberedNow || PutsNativeFirst(value.c_str()))) continue;
    SetDllOverride(GameProgram(), dll.c_str(), kNativeFirst);
  }
}

Text DllsInstallationOverrides() {
  Text dlls;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const Text dll = OverriddenDllOf(InstalledPayload(i));
    if (dll.empty()) continue;
    if (!dlls.empty()) dlls.Append(",");
    dlls.Append(dll);
  }
  return dlls;
}

void ForgetInstalledDllOverridesUnderWine() {
  if (!RunsUnderWine()) return;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const Text dll = OverriddenDllOf(InstalledPayload(i));
    if (dll.empty()) continue;
    // A DLL that stays on removal keeps the override that makes the game load it.
    if (!InstalledPayload(i).goesOnRemoval) {
      ForgetPlayersDllOverride(GameProgram(), dll.c_str());
      continue;
    }
    Text before;
    const RememberedOverride remembered =
        RecallPlayersDllOverride(GameProgram(), dll.c_str(), before);
    // Without a memory, the value is not known to be installation's: it may be the player's.
    if (remembered == RememberedOverride::Nothing) continue;
    Text value;
    const bool stillSet = ReadDllOverride(GameProgram(), dll.c_str(), value) &&
                          strcmp(value.c_str(), kNativeFirst) == 0;
    // One the player changed since stays as it is.
    const bool givenBack =
        !stillSet || (remembered == RememberedOverride::Value
                          ? SetDllOverride(GameProgram(), dll.c_str(), before.c_str())
                          : DeleteDllOverride(GameProgram(), dll.c_str()));
    // Kept where it could not be given back, for the removal after another installation.
    if (givenBack) ForgetPlayersDllOverride(GameProgram(), dll.c_str());
  }
}

/*
 * Runs an installation or removal over the payloads and repeats it for those that failed, until
 * none is left, the player gives up or the work is stopped. One request carries the choice of
 * files through the loop: each round shrinks it to the files still failing, while the caller's
 * outcomes array keeps the results of the rest. ShowCancelled reads that same array afterwards to
 * tell how far the work got.
 */
#include "patch/retries.h"

#include <string.h>

#include "patch/failure_report.h"
#include "payloads/payloads.h"
#include "payloads/release.h"
#include "platform/platform.h"

namespace {
// A box names this many failed files at most, and then how many more there are: a box is read,
// not scrolled.
constexpr int kFailuresNamed = 8;

// A fault that stopped more than one file at the same place (the record of originals, say) is told
// once.
bool ToldBefore(int index, const PayloadOutcome (&outcomes)[kMaxPayloads],
                const PayloadChoice& failed) {
  // DoWithRetries narrows `failed` as it goes, so the entries below `index` already stand for this
  // round's failures alone. Fault, file and reason must all match.
  const PayloadOutcome& outcome = outcomes[index];
  for (int i = 0; i < index; ++i)
    if (failed.chosen[i] && outcomes[i].outcome.fault == outcome.outcome.fault &&
        strcmp(outcomes[i].file.c_str(), outcome.file.c_str()) == 0 &&
        strcmp(outcomes[i].outcome.reason.c_str(), outcome.outcome.reason.c_str()) == 0)
      return true;
  return false;
}

bool AnyCancelled(const PayloadOutcome (&outcomes)[kMaxPayloads], const PayloadChoice& chosen) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (chosen.chosen[i] && outcomes[i].outcome.fault == FileFault::Cancelled) return true;
  return false;
}

// A heading and its files, one a line, at most kFailuresNamed of them named.
void AppendFileList(Text& text, const char* heading, const PayloadChoice& files) {
  text.Append("\n\n").Append(heading);
  int named = 0, unnamed = 0;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (!files.chosen[i]) continue;
    // With ten files chosen, eight are named and the closing line counts 2.
    if (named == kFailuresNamed) {
      ++unnamed;
      continue;
    }
    text.Append("\n").Append(InstalledPayload(i).fileName);
    ++named;
  }
  if (!named) text.Append("\n（无）");
  if (unnamed)
    text.Append("\n……另有 ").AppendDecimal(static_cast<unsigned long>(unnamed)).Append(" 个文件");
}
}  // namespace

void ShowCancelled(PayloadOperation operation, const PayloadOutcome (&outcomes)[kMaxPayloads]) {
  const bool install = operation == PayloadOperation::Install;
  PayloadChoice done, stayed;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    stayed.chosen[i] = outcomes[i].failed();
    // Removal without originals kept leaves what does not go with the patch.
    const bool touched =
        install || CurrentRelease().originalsFolder || InstalledPayload(i).goesOnRemoval;
    // A file that removal left alone did not fail but was not done either, so it appears in
    // neither list.
    done.chosen[i] = touched && !outcomes[i].failed() && !outcomes[i].leftAlone;
  }
  Text text(install ? "安装已取消。" : "卸载已取消。");
  AppendFileList(text, install ? "已安装的文件：" : "已还原或删除的文件：", done);
  AppendFileList(text, "保持原样的文件：", stayed);
  text.Append(install ? "\n\n您可以随时再按“安装汉化”完成安装。"
                      : "\n\n您可以随时再按“卸载汉化”完成卸载。");
  ShowMessageBox(text.c_str(), BoxIcon::Information, "已取消");
}

Ending DoWithRetries(PayloadOperation operation, const char* lead, const char* caption,
                     PayloadOutcome (&outcomes)[kMaxPayloads]) {
  static ElevatedRequest request;
  // `request` is static and still holds the previous call's narrowed choice, so it is set afresh
  // here.
  request = {operation, AllPayloads()};
  DoOnPayloads(operation, request.files, outcomes);
  for (;;) {
    if (AnyCancelled(outcomes, request.files)) return Ending::Cancelled;
    Text failures;
    int named = 0, unnamed = 0;
    bool protectedFolder = false;
    for (int i = 0; i < InstalledPayloadCount(); ++i) {
      // A file that succeeded drops out and is not done again by later rounds.
      request.files.chosen[i] = request.files.chosen[i] && outcomes[i].failed();
      // A fault already told is left out of the box, yet its file stays chosen and is retried.
      if (!request.files.chosen[i] || ToldBefore(i, outcomes, request.files)) continue;
      // Noted before the cap on names, so that a protected file past the eighth still leads to the
      // elevated run.
      protectedFolder = protectedFolder || outcomes[i].outcome.fault == FileFault::Protected;
      if (named == kFailuresNamed) {
        ++unnamed;
        continue;
      }
      AppendFailure(failures, outcomes[i].file.c_str(), outcomes[i].outcome);
      ++named;
    }
    if (failures.empty()) return Ending::Done;
    if (unnamed) {
      failures.Append("\n\n……另有 ").AppendDecimal(static_cast<unsigned long>(unnamed));
      failures.Append(" 个文件也未能完成。");
    }
    Text report(lead);
    if (!AskToRetry(report.Append(failures).c_str(), caption)) return Ending::GaveUp;
    // One protected file sends the whole remaining choice to the elevated run, the others
    // included.
    if (!protectedFolder)
      DoOnPayloads(operation, request.files, outcomes);
    else if (!DoAsAdministrator(request, outcomes))
      return Ending::GaveUp;
  }
}

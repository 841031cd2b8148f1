// Writes the two payloads beside the program. The game executable is written even when the
// archive could not be; every file that failed is reported, and the player may try those again.
#include "patch/failure_report.h"
#include "patch/handlers.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

namespace {
// In the order they are written.
const PatchPayload* const kPayloads[] = {&ArchivePayload, &GameExecutablePayload};
constexpr int kPayloadCount = sizeof kPayloads / sizeof kPayloads[0];
}  // namespace

void HandleInstallClicked() {
  bool pending[kPayloadCount] = {true, true};
  for (;;) {
    Text failures;
    for (int i = 0; i < kPayloadCount; ++i) {
      if (!pending[i]) continue;
      const PatchPayload& payload = *kPayloads[i];
      const FileOutcome written =
          WriteFileBesideProgram(payload.fileName, payload.bytes(), payload.size());
      pending[i] = written.failed();
      if (written.failed()) AppendFailure(failures, payload.fileName, written);
    }
    if (failures.empty()) {
      ShowMessageBox("汉化安装成功", BoxIcon::None, "成功啦");
      return;
    }
    Text report("汉化没有安装完整，以下文件未能写入：");
    if (!AskToRetry(report.Append(failures).c_str(), "安装失败")) return;
  }
}

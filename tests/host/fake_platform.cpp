#include "tests/host/fake_platform.h"

#include <strings.h>

#include "patch/elevation.h"
#include "payloads/release.h"
#include "release_section.h"
#include "sha256.h"

FakePlatform fake;

namespace {
bool SameName(const std::string& stored, const std::string& name) {
  return strcasecmp(stored.c_str(), name.c_str()) == 0;
}

// The stored name that `name` matches, or "".
template <typename Value>
std::string StoredName(const std::map<std::string, Value>& names, const std::string& name) {
  for (const auto& entry : names)
    if (SameName(entry.first, name)) return entry.first;
  return "";
}

std::string StoredName(const std::set<std::string>& names, const std::string& name) {
  for (const std::string& stored : names)
    if (SameName(stored, name)) return stored;
  return "";
}

// The failure this try at `name` meets, if any; each try uses one up.
const FakeFailure* FailureFor(std::map<std::string, FakeFailure>& failing,
                              const std::string& name) {
  const std::string stored = StoredName(failing, name);
  if (stored.empty()) return nullptr;
  FakeFailure& failure = failing.at(stored);
  if (failure.times == 0) return nullptr;
  if (failure.times > 0) --failure.times;
  return &failure;
}

const FakeFailure kProtected = {FileFault::Protected, "access denied"};

// The folder's protection first, then the file's own failures.
const FakeFailure* RefusalFor(std::map<std::string, FakeFailure>& failing,
                              const std::string& name) {
  if (fake.protectedFolder && !fake.elevated) return &kProtected;
  return FailureFor(failing, name);
}

FileOutcome Outcome(const FakeFailure* failure) {
  if (!failure) return {FileFault::None, Text()};
  FileOutcome outcome = {failure->fault, Text(failure->reason.c_str())};
  outcome.holders.runningImage = failure->runningImage;
  outcome.holders.programs = Text(failure->programs.c_str());
  return outcome;
}
}  // namespace

TestRelease ThisGameRelease() {
  TestRelease release;
  ReleaseSpec& spec = release.spec;
  spec.archiveName = "patch.xp3";
  spec.gameExecutableName = "Tarnwick.exe";
  spec.marker = "extrans.dll";
  spec.title = "Brindlemoor～Velloran～ 汉化安装卸载程序 ByQuillfen";
  spec.missingFolderText = "本程序需要《Brindlemoor》的游戏目录下才能够运行";
  spec.noticeText = "本补丁仅供学习交流使用，请于下载24后删除~！";
  spec.noticeCaption = "说明什么的";
  spec.forum = "https://forum.example.org";
  release.archive = "XP3\r\n archive bytes";
  release.gameExecutable = "MZ game executable bytes";
  release.picture = "\xFF\xD8 picture";
  return release;
}

void ResetFake(const TestRelease& release) {
  fake = FakePlatform();
  const auto bytes = [](const std::string& text) { return ByteVector(text.begin(), text.end()); };
  const ByteVector section = ReleaseSectionBytes(
      release.spec, bytes(release.picture), bytes(release.gameExecutable), bytes(release.archive));
  fake.release.assign(section.begin(), section.end());
  LoadRelease();
}

ProgramBytes ReleaseSection() {
  if (fake.release.empty()) return {nullptr, 0};
  return {fake.release.data(), fake.release.size()};
}

Text ProgramArguments() { return Text(fake.arguments.c_str()); }

void InitialiseRuntime() { fake.runtimeReady = true; }

void LoadStartWindow(const WindowDescription& window) {
  if (fake.runtimeReady) fake.startWindow = &window;
}

void RunMessageLoop() { fake.loopRanWith = fake.startWindow; }

bool FileExistsBesideProgram(const char* name) { return !StoredName(fake.files, name).empty(); }

FileOutcome WriteFileBesideProgram(const char* name, const unsigned char* bytes, size_t size) {
  const FakeFailure* failure = RefusalFor(fake.failingWrites, name);
  if (!failure && !StoredName(fake.directories, name).empty())
    return {FileFault::DeniedOrReadOnly, Text("a directory")};
  if (failure) return Outcome(failure);
  std::string stored = StoredName(fake.files, name);
  fake.files[stored.empty() ? name : stored] =
      std::string(reinterpret_cast<const char*>(bytes), size);
  fake.written.push_back(name);
  return Outcome(nullptr);
}

DigestResult FileDigestBesideProgram(const char* name, unsigned char (&digest)[kFileDigestSize]) {
  const std::string stored = StoredName(fake.files, name);
  if (stored.empty()) return DigestResult::Absent;
  if (fake.unreadable.count(stored)) return DigestResult::Unreadable;
  Sha256 hash;
  hash.Update(fake.files[stored].data(), fake.files[stored].size());
  const std::array<std::uint8_t, 32> done = hash.Finish();
  std::copy(done.begin(), done.end(), digest);
  ++fake.digests;
  return DigestResult::Done;
}

FileOutcome DeleteFileBesideProgram(const char* name) {
  const FakeFailure* failure = RefusalFor(fake.failingDeletes, name);
  const std::string stored = StoredName(fake.files, name);
  if (failure) return Outcome(failure);
  if (stored.empty()) return {FileFault::Other, Text("not found")};
  fake.files.erase(stored);
  return Outcome(nullptr);
}

void ShowMessageBox(const char* text, BoxIcon icon, const char* caption) {
  const FakeBoxKind kind =
      icon == BoxIcon::Information ? FakeBoxKind::Information : FakeBoxKind::Plain;
  fake.boxes.push_back({text, kind, caption, fake.skinned});
}

bool AskToRetry(const char* text, const char* caption) {
  fake.boxes.push_back({text, FakeBoxKind::Retry, caption, fake.skinned});
  if (fake.retries.empty()) return false;
  const bool retry = fake.retries.front();
  fake.retries.erase(fake.retries.begin());
  return retry;
}

void ShowMainWindow() { fake.windowShown = true; }

void DestroyMainWindow() { fake.windowDestroyed = true; }

void OpenUrl(const char* address) { fake.opened.push_back(address); }

void EnableControlSkin(SkinScheme) { fake.skinned = true; }

// The program's elevated run, in this process: the same logic, with the folder's protection lifted.
ElevatedRun RunAsAdministrator(const char* arguments) {
  fake.elevatedRuns.push_back(arguments);
  if (!fake.allowsElevation) return {false, 0};
  fake.elevated = true;
  unsigned long exitCode = 0;
  try {
    RunElevated(arguments);
  } catch (const FakeProcessEnd& end) {
    exitCode = end.exitCode;
  }
  fake.elevated = false;
  return {true, exitCode};
}

void EndProcess(unsigned long exitCode) { throw FakeProcessEnd{exitCode}; }

#include "tests/host/fake_platform.h"

#include <stdlib.h>
#include <string.h>

FakePlatform fake;

namespace {
std::string Shown(AnsiText text) { return text ? text : "(absent)"; }

AnsiText NewText(const std::string& bytes) {
  char* text = strdup(bytes.c_str());
  fake.liveTexts.insert(text);
  return text;
}

int gSearchMarker;
}  // namespace

void ResetFake() {
  for (const char* text : fake.liveTexts) free(const_cast<char*>(text));
  fake = FakePlatform();
}

AnsiText JoinTexts(AnsiText first, AnsiText second) {
  fake.calls.push_back("JoinTexts(" + Shown(first) + ", " + Shown(second) + ")");
  return NewText(std::string(first ? first : "") + (second ? second : ""));
}

int CompareTexts(AnsiText left, AnsiText right) {
  const int order = strcmp(left ? left : "", right ? right : "");
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void ReleaseText(AnsiText text) {
  fake.calls.push_back("ReleaseText(" + Shown(text) + ")");
  if (!text) return;
  if (fake.liveTexts.erase(text)) {
    free(const_cast<char*>(text));
  } else {
    fake.foreignReleases.push_back(text);
  }
}

void InitialiseRuntime() { fake.calls.push_back("InitialiseRuntime"); }

void RegisterExitRoutine(Routine routine) {
  fake.calls.push_back("RegisterExitRoutine");
  fake.exitRoutine = routine;
}

void LoadStartWindow(const WindowDescription& window) {
  fake.calls.push_back("LoadStartWindow");
  fake.startWindow = &window;
}

void RunMessageLoop() { fake.calls.push_back("RunMessageLoop"); }

AnsiText GetRunDirectory() {
  fake.calls.push_back("GetRunDirectory");
  return fake.runDirectory.empty() ? nullptr : NewText(fake.runDirectory);
}

AnsiText FindFileName(AnsiText pattern, SearchHandle& search) {
  fake.calls.push_back("FindFileName(" + Shown(pattern) + ")");
  if (search) CloseFileSearch(search);
  const auto found = fake.files.find(pattern ? pattern : "");
  if (found == fake.files.end()) return nullptr;
  search = &gSearchMarker;
  ++fake.openSearches;
  return NewText(found->second);
}

void CloseFileSearch(SearchHandle& search) {
  fake.calls.push_back(search ? "CloseFileSearch(open)" : "CloseFileSearch(empty)");
  if (search) --fake.openSearches;
  search = nullptr;
}

namespace {
bool Succeeds(const std::map<std::string, int>& failing, AnsiText path) {
  const auto failure = failing.find(path ? path : "");
  if (failure == failing.end()) return true;
  fake.lastFailure = failure->second;
  return false;
}
}  // namespace

bool DeleteFileAt(AnsiText path) {
  fake.calls.push_back("DeleteFileAt(" + Shown(path) + ")");
  return Succeeds(fake.failingDeletes, path);
}

bool WriteWholeFile(AnsiText path, const unsigned char* record) {
  fake.calls.push_back("WriteWholeFile(" + Shown(path) + ")");
  if (!Succeeds(fake.failingWrites, path)) return false;
  fake.written[Shown(path)] = record;
  return true;
}

int GetLastFailureCode() {
  fake.calls.push_back("GetLastFailureCode");
  return fake.lastFailure;
}

AnsiText DescribeFailure(int code) {
  fake.calls.push_back("DescribeFailure(" + std::to_string(code) + ")");
  return NewText("reason " + std::to_string(code));
}

int ShowMessageBox(AnsiText text, int style, AnsiText caption) {
  fake.calls.push_back("ShowMessageBox(" + Shown(text) + ", " + std::to_string(style) + ", " +
                       Shown(caption) + ")");
  return 0;
}

void SetWindowVisible(const WindowDescription& window, bool visible) {
  fake.calls.push_back(std::string("SetWindowVisible(") + window.kind + ", " +
                       (visible ? "true" : "false") + ")");
}

void DestroyMainWindow(const WindowDescription& window) {
  fake.calls.push_back(std::string("DestroyMainWindow(") + window.kind + ")");
}

void OpenUrl(AnsiText address) { fake.calls.push_back("OpenUrl(" + Shown(address) + ")"); }

int EnableControlSkin(int style) {
  fake.calls.push_back("EnableControlSkin(" + std::to_string(style) + ")");
  return 1;
}

/*
 * Carries out the platform operations in memory on the one global `fake`: a test sets its fields,
 * runs the handlers and reads back what they did. An operation on the directory first refuses
 * links and other non-files, then applies the failures the test arranged, and touches the stored
 * files only after that. A change that succeeds ends in Changed(), which may throw to play a
 * process that died. Names are looked up through StoredName, so an entry keeps the spelling it was
 * first stored with. An elevated run is a nested call on the same `fake`, with `elevated` set
 * while it lasts.
 */
#include "tests/host/fake_platform.h"

#include <ctype.h>
#include <string.h>

#include "base/sha256.h"
#include "format/file_name_case.h"
#include "format/originals_record_lines.h"
#include "format/release_layout.h"
#include "image/release_section.h"
#include "patch/elevation.h"
#include "payloads/release.h"

FakePlatform fake;

namespace {
// In any letter case, as on Windows: as NTFS compares names.
bool SameName(const std::string& stored, const std::string& name) {
  return SameNtfsName(stored.data(), stored.size(), name.data(), name.size());
}

// The stored name that `name` matches, or "".
template <typename Value>
std::string StoredName(const std::map<std::string, Value>& names, const std::string& name) {
  // A walk over the names, since the map orders them by their bytes and find() would miss
  // "Data.dll" when asked for "data.dll".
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
  // The entry is changed in place, so the count lasts from one try to the next. With times = 2 two
  // tries fail and the third goes through; a negative count is never lowered and fails for good.
  const std::string stored = StoredName(failing, name);
  if (stored.empty()) return nullptr;
  FakeFailure& failure = failing.at(stored);
  if (failure.times == 0) return nullptr;
  if (failure.times > 0) --failure.times;
  return &failure;
}

// `times` keeps its default, and nothing counts it down: this refusal lasts as long as the
// protection does.
const FakeFailure kProtected = {FileFault::Protected, "access denied"};

// The folder's protection first, then the file's own failures.
const FakeFailure* RefusalFor(std::map<std::string, FakeFailure>& failing,
                              const std::string& name) {
  // Returns before FailureFor, so tries refused by the protection use up none of the file's own
  // failures; the elevated run still meets them.
  if (fake.protectedFolder && !fake.elevated) return &kProtected;
  return FailureFor(failing, name);
}

// Whether `item` is the name or a folder on its way.
bool OnTheWay(const std::string& item, const std::string& name) {
  if (SameName(item, name)) return true;
  // For "data\sub\a.txt" this compares "data", then "data\sub"; the full name was compared above.
  for (size_t end = name.find('\\'); end != std::string::npos; end = name.find('\\', end + 1))
    if (SameName(item, name.substr(0, end))) return true;
  return false;
}

// A link, a pipe or a device at the name or on its way: the refusal, naming it where it is not the
// name itself (as `source` it is named in any case); no failure where none is.
FileOutcome WayRefusal(const std::string& name, bool source = false) {
  // Links come first: where a link and a device both lie on the way, the link is reported.
  for (const auto& [items, fault] :
       {std::pair{&fake.links, FileFault::Link}, std::pair{&fake.nonFiles, FileFault::NotAFile}})
    for (const std::string& item : *items)
      if (OnTheWay(item, name)) {
        FileOutcome outcome = {fault, Text()};
        // With a link at "data", the name "data\a.txt" is refused with `at` = "data". A link at
        // "data\a.txt" itself leaves `at` empty, unless it is the source of a copy or move, where
        // two names are in play.
        if (source || !SameName(item, name)) outcome.at = Text(item.c_str());
        return outcome;
      }
  return {FileFault::None, Text()};
}

bool OnLink(const std::string& name) { return WayRefusal(name).failed(); }

// Counts a change made to the directory, and ends the process when the test says so.
void Changed() {
  // Called after the change is in place, so the change that ends the process is still found in the
  // directory. With endAfterChanges = 3 the third change is made and then this throws; 0 never
  // matches, as the count is at least 1 here.
  if (fake.claimsHeld) ++fake.changesClaimed;
  if (++fake.changes == fake.endAfterChanges) throw FakeProcessEnd{kFakeCrash};
}

// The folder part of "<folder>\\<name>", or "" for a file beside the program.
std::string FolderOf(const std::string& name) {
  // The last separator counts: "a\b\c.txt" gives "a\b".
  const size_t separator = name.rfind('\\');
  return separator == std::string::npos ? "" : name.substr(0, separator);
}

// A file stands where the name's folder belongs.
bool FileWhereFolderBelongs(const std::string& name) {
  // Looks at the direct parent only: for "data\a.txt", whether a file named "data" is stored.
  const std::string folder = FolderOf(name);
  return !folder.empty() && !StoredName(fake.files, folder).empty();
}

// A folder where a file belongs, or a file where its folder does, which is then named.
FileOutcome WrongKindRefusal(const std::string& name) {
  FileOutcome outcome = {FileFault::WrongKind, Text()};
  if (FileWhereFolderBelongs(name))
    outcome.at = Text(StoredName(fake.files, FolderOf(name)).c_str());
  return outcome;
}

// Whether a file of that name can be made: its folder is there, no directory has the name.
const char* PlaceRefusal(const std::string& name) {
  // Only the direct folder has to be there, and it is never made on the way. The words returned
  // become the reason of a DeniedOrReadOnly outcome.
  const std::string folder = FolderOf(name);
  if (!folder.empty() && StoredName(fake.directories, folder).empty()) return "no such folder";
  if (!StoredName(fake.directories, name).empty()) return "a directory";
  return nullptr;
}

// The digest as 32 raw bytes, not as hex text. It may hold zero bytes, so it must be compared as a
// whole string and not as a C string.
std::string DigestOf(const std::string& content) {
  Sha256 hash;
  hash.Update(content.data(), content.size());
  const std::array<std::uint8_t, 32> done = hash.Finish();
  return std::string(done.begin(), done.end());
}

// What an interrupted write of `name` left: "<name>.<8 hex digits>.installing".
bool IsTemporaryOf(const std::string& stored, const std::string& name) {
  const std::string ending = ".installing";
  // The length is checked first, which keeps the indexing below in range: for "a.txt" it must be 5
  // + 1 + 8 + 11 = 25. The name part matches in any letter case, the ending only as written here.
  if (stored.size() != name.size() + 1 + 8 + ending.size() || stored[name.size()] != '.' ||
      !SameName(stored.substr(0, name.size()), name) ||
      stored.compare(stored.size() - ending.size(), ending.size(), ending) != 0)
    return false;
  // The cast matters, as isxdigit is undefined for the negative values a plain char can hold.
  for (size_t i = name.size() + 1; i < name.size() + 9; ++i)
    if (!isxdigit(static_cast<unsigned char>(stored[i]))) return false;
  return true;
}

// Nothing is swept where the name is refused as a link or device or lies below one.
void SweepTemporaries(const std::string& name) {
  if (OnLink(name)) return;
  // erase() returns the next entry, so the walk goes on past a removed one without using its dead
  // iterator.
  for (auto file = fake.files.begin(); file != fake.files.end();)
    file = IsTemporaryOf(file->first, name) ? fake.files.erase(file) : std::next(file);
}

// Null stands for success, so a caller can return Outcome(nullptr) when its work is done.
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
  spec.archive = "patch.xp3";
  spec.archiveName = "patch.xp3";
  spec.gameExecutable = "Tarnwick.exe";
  spec.gameExecutableName = "Tarnwick.exe";
  spec.marker = "extrans.dll";
  spec.title = "Brindlemoor～Velloran～ 汉化安装卸载程序 ByQuillfen";
  spec.missingFolderText = "本程序需要《Brindlemoor》的游戏目录下才能够运行";
  spec.noticeText = "本补丁仅供学习交流使用，请于下载24后删除~！";
  spec.noticeCaption = "说明什么的";
  spec.forum = "https://forum.example.org";
  release.archive = "XP3\r\n archive bytes";
  release.gameExecutable = "MZ game executable bytes";
  // The space ends the \xD8 escape; a hex digit straight after it would be read as part of the
  // escape.
  release.picture = "\xFF\xD8 picture";
  return release;
}

void ResetFake(const TestRelease& release) {
  // A whole new object, because CarryRelease replaces only the release and leaves the directory
  // and the counters as they are.
  fake = FakePlatform();
  CarryRelease(release);
}

void CarryRelease(const TestRelease& release) {
  const auto bytes = [](const std::string& text) { return ByteVector(text.begin(), text.end()); };
  std::vector<ByteVector> payloads;
  // The payloads are passed without names, so their order tells them apart: the archive, the
  // further files, then the game's executable. One the spec does not name is left out, not passed
  // as empty.
  if (release.spec.archive) payloads.push_back(bytes(release.archive));
  for (const std::string& content : release.fileContents) payloads.push_back(bytes(content));
  if (release.spec.gameExecutable) payloads.push_back(bytes(release.gameExecutable));
  const ByteVector section = ReleaseSectionBytes(release.spec, bytes(release.picture), payloads);
  fake.release.assign(section.begin(), section.end());
  // Only once fake.release holds the new bytes, as OwnImageSection answers from them.
  LoadRelease();
}

ProgramBytes OwnImageSection(const char (&name)[8]) {
  // All eight bytes are compared, for a section name of full length has no terminating zero.
  if (fake.release.empty() || memcmp(name, kReleaseSectionName, sizeof name) != 0)
    return {nullptr, 0};
  // Points into fake.release, so it is valid only until the next CarryRelease or ResetFake.
  return {fake.release.data(), fake.release.size()};
}

Text ProgramArguments() { return Text(fake.arguments.c_str()); }

void InitialiseRuntime() { fake.runtimeReady = true; }

void LoadStartWindow(const WindowDescription& window) {
  // A window loaded too early is not recorded. startWindow then stays null, and so does
  // loopRanWith, by which a test sees the wrong order.
  if (fake.runtimeReady) fake.startWindow = &window;
}

void RunMessageLoop() { fake.loopRanWith = fake.startWindow; }

bool FileExistsBesideProgram(const char* name) {
  ++fake.fileOperations;
  return OnLink(name) || !StoredName(fake.files, name).empty();
}

void BeginProgress(const char* doing, uint64_t whole) {
  fake.progressDoing = doing;
  fake.progressWhole = whole;
  // The steps start over, so cancelAfterSteps counts from the latest beginning.
  fake.progressSteps.clear();
}

void ProgressOnFile(const char* name, uint64_t share) {
  fake.progressSteps.emplace_back(name, share);
}

bool WorkCancelled() {
  // The sign is tested before the cast, which would turn -1 into a huge number. With
  // cancelAfterSteps = 2 the answer is no after one step and yes after two; 0 cancels at the first
  // question. Once set, `cancelled` stays.
  if (fake.cancelAfterSteps >= 0 &&
      fake.progressSteps.size() >= static_cast<size_t>(fake.cancelAfterSteps))
    fake.cancelled = true;
  return fake.cancelled;
}

namespace {
// The player presses 取消 while the file is at work: the operation stops and leaves it as it was.
bool CancelledInside(const char* name) {
  // Sets the same flag WorkCancelled answers from, so the work that asks there next stops too.
  if (fake.cancelInside.empty() || !SameName(fake.cancelInside, name)) return false;
  fake.cancelled = true;
  return true;
}
}  // namespace

FileOutcome WriteFileBesideProgram(const char* name, const unsigned char* bytes, size_t size) {
  ++fake.fileOperations;
  if (CancelledInside(name)) return {FileFault::Cancelled, Text()};
  if (OnLink(name)) return WayRefusal(name);
  // Before the checks of what stands at the name: a write that would fail on a directory anyway
  // still uses up one arranged failure.
  const FakeFailure* failure = RefusalFor(fake.failingWrites, name);
  if (failure) return Outcome(failure);
  if (FileWhereFolderBelongs(name) || !StoredName(fake.directories, name).empty())
    return WrongKindRefusal(name);
  if (const char* refusal = PlaceRefusal(name)) return {FileFault::DeniedOrReadOnly, Text(refusal)};
  // Past the last refusal, so a write that is refused leaves the old temporaries where they were.
  SweepTemporaries(name);
  std::string stored = StoredName(fake.files, name);
  // Writing "data.xp3" over a stored "Data.XP3" replaces its content and keeps the old spelling,
  // as Windows does.
  fake.files[stored.empty() ? name : stored] =
      std::string(reinterpret_cast<const char*>(bytes), size);
  // Noted before Changed(), which may throw; the write that ends the process is thus in the list.
  fake.written.push_back(name);
  Changed();
  return Outcome(nullptr);
}

// `digest` is filled only for Done. A link or device is Unreadable, not Absent, since it counts as
// there.
DigestResult FileDigestBesideProgram(const char* name, unsigned char (&digest)[kFileDigestSize]) {
  ++fake.fileOperations;
  if (OnLink(name)) return DigestResult::Unreadable;
  const std::string stored = StoredName(fake.files, name);
  if (stored.empty()) return DigestResult::Absent;
  if (fake.unreadable.count(stored)) return DigestResult::Unreadable;
  const std::string done = DigestOf(fake.files[stored]);
  std::copy(done.begin(), done.end(), digest);
  ++fake.digests;
  return DigestResult::Done;
}

void PrepareFileDigestBesideProgram(const char* name) { fake.prepared.push_back(name); }

FileOutcome ReadFileContentBesideProgram(const char* name, FileContent& content) {
  ++fake.fileOperations;
  // Cleared first, so that `present` is false after every early return. A file that is not there
  // is a success with `present` false, not a failure.
  content = {};
  if (CancelledInside(name)) return {FileFault::Cancelled, Text()};
  if (OnLink(name)) return WayRefusal(name);
  unsigned char digest[kFileDigestSize];
  // Links were turned away above, so Unreadable here means a file listed in fake.unreadable. The
  // nested call counts as a file operation of its own.
  switch (FileDigestBesideProgram(name, digest)) {
    case DigestResult::Absent:
      return Outcome(nullptr);
    case DigestResult::Unreadable:
      return {FileFault::InUse, Text("cannot be read")};
    case DigestResult::Done:
      break;
  }
  content.present = true;
  std::copy(digest, digest + kFileDigestSize, content.digest);
  return Outcome(nullptr);
}

FileOutcome DeleteFileBesideProgram(const char* name) {
  ++fake.fileOperations;
  if (OnLink(name)) return WayRefusal(name);
  const FakeFailure* failure = RefusalFor(fake.failingDeletes, name);
  const std::string stored = StoredName(fake.files, name);
  // The refusal comes before the question whether the file exists: in a protected folder even the
  // deletion of a missing file is denied.
  if (failure) return Outcome(failure);
  if (!StoredName(fake.directories, name).empty()) return {FileFault::WrongKind, Text()};
  SweepTemporaries(name);
  // After the sweep, so leftovers of interrupted writes go even when the file itself is missing.
  if (stored.empty()) return {FileFault::Other, Text("not found")};
  fake.files.erase(stored);
  Changed();
  return Outcome(nullptr);
}

void SweepTemporariesBesideProgram(const char* name) { SweepTemporaries(name); }

bool FolderExistsBesideProgram(const char* name) {
  ++fake.fileOperations;
  return OnLink(name) || !StoredName(fake.directories, name).empty();
}

FileOutcome CreateFolderBesideProgram(const char* name) {
  ++fake.fileOperations;
  if (OnLink(name)) return WayRefusal(name);
  // A folder already there is a success and not a change, so Changed() is not called.
  if (FolderExistsBesideProgram(name)) return Outcome(nullptr);
  // What stands there is looked at again once the folder could not be made.
  if (FileExistsBesideProgram(name) || FileWhereFolderBelongs(name)) return WrongKindRefusal(name);
  if (const FakeFailure* failure = RefusalFor(fake.failingWrites, name)) return Outcome(failure);
  fake.directories.insert(name);
  Changed();
  return Outcome(nullptr);
}

FileOutcome RemoveFolderBesideProgram(const char* name) {
  ++fake.fileOperations;
  if (OnLink(name)) return WayRefusal(name);
  const std::string stored = StoredName(fake.directories, name);
  // Success also where there is nothing to remove.
  if (stored.empty()) return Outcome(nullptr);
  if (const FakeFailure* failure = RefusalFor(fake.failingDeletes, name)) return Outcome(failure);
  // A folder that still holds something stays, and this too is a success without a change. Looking
  // at direct children is enough where deeper files have their own folder listed, as that folder
  // is such a child.
  for (const auto& file : fake.files)
    if (SameName(FolderOf(file.first), stored)) return Outcome(nullptr);
  for (const std::string& folder : fake.directories)
    if (SameName(FolderOf(folder), stored)) return Outcome(nullptr);
  fake.directories.erase(stored);
  Changed();
  return Outcome(nullptr);
}

FileOutcome CopyFileBesideProgram(const char* source, const char* copy,
                                  unsigned char (&digest)[kFileDigestSize]) {
  ++fake.fileOperations;
  if (CancelledInside(copy)) return {FileFault::Cancelled, Text()};
  if (OnLink(source)) return WayRefusal(source, true);
  if (OnLink(copy)) return WayRefusal(copy);
  // The source is checked before the write, so a copy that cannot be read leaves the target
  // untouched.
  const std::string from = StoredName(fake.files, source);
  if (from.empty()) return {FileFault::Other, Text("not found")};
  if (fake.unreadable.count(from)) return {FileFault::InUse, Text("cannot be read")};
  // A copy of the content, since the write below changes the map it comes from while `bytes` still
  // points here.
  const std::string content = fake.files[from];
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(content.data());
  // Goes through the ordinary write, so failures arranged for the copy's name, the sweep and the
  // change count apply. `digest` is set only once the write succeeded.
  FileOutcome written = WriteFileBesideProgram(copy, bytes, content.size());
  if (written.failed()) return written;
  const std::string done = DigestOf(content);
  std::copy(done.begin(), done.end(), digest);
  return Outcome(nullptr);
}

FileOutcome MoveFileBesideProgram(const char* source, const char* target,
                                  const unsigned char (&digest)[kFileDigestSize]) {
  ++fake.fileOperations;
  if (OnLink(source)) return WayRefusal(source, true);
  if (OnLink(target)) return WayRefusal(target);
  const std::string from = StoredName(fake.files, source);
  if (from.empty()) return {FileFault::KeptCopyMissing, Text()};
  // The caller's digest must still match before the target is touched, so a kept copy that was
  // altered never replaces a file.
  if (DigestOf(fake.files[from]) != std::string(digest, digest + kFileDigestSize))
    return {FileFault::KeptCopyChanged, Text()};
  // Failures are looked up under the target's name; one arranged for the source has no effect
  // here.
  if (const FakeFailure* failure = RefusalFor(fake.failingWrites, target)) return Outcome(failure);
  if (const char* refusal = PlaceRefusal(target))
    return {FileFault::DeniedOrReadOnly, Text(refusal)};
  const std::string stored = StoredName(fake.files, target);
  // Both halves are done before Changed(), so a move is one change and the process cannot end
  // between them with two copies or none. It is not noted in `written`.
  fake.files[stored.empty() ? target : stored] = fake.files[from];
  fake.files.erase(from);
  Changed();
  return Outcome(nullptr);
}

FileOutcome ReadTextFileBesideProgram(const char* name, Text& text) {
  ++fake.fileOperations;
  text = Text();
  if (OnLink(name)) return WayRefusal(name);
  if (!StoredName(fake.directories, name).empty() || FileWhereFolderBelongs(name))
    return WrongKindRefusal(name);
  const std::string stored = StoredName(fake.files, name);
  // A missing file is a success with empty text; the caller cannot tell it from an empty file by
  // the outcome.
  if (stored.empty()) return Outcome(nullptr);
  // A file of exactly kMostRecordBytes is still read; one byte more is Damaged, and no part of it
  // is handed over.
  if (fake.files[stored].size() > kMostRecordBytes) return {FileFault::Damaged, Text()};
  text.Append(fake.files[stored].data(), fake.files[stored].size());
  return Outcome(nullptr);
}

void ShowMessageBox(const char* text, BoxIcon icon, const char* caption) {
  const FakeBoxKind kind =
      icon == BoxIcon::Information ? FakeBoxKind::Information : FakeBoxKind::Plain;
  // Takes down whether the skin is on at this moment, so a box shown before EnableControlSkin is
  // told from one shown after.
  fake.boxes.push_back({text, kind, caption, fake.skinned});
}

namespace {
// The player's next answer to a question box; none left: the box is closed, which says no.
bool NextAnswer(std::vector<bool>& answers) {
  // With the answers {true, false} the first box gets yes, the second no, and each later one no.
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}
}  // namespace

bool AskToRetry(const char* text, const char* caption) {
  fake.boxes.push_back({text, FakeBoxKind::Retry, caption, fake.skinned});
  return NextAnswer(fake.retries);
}

bool AskToGoAhead(const char* text, const char* caption) {
  fake.boxes.push_back({text, FakeBoxKind::Warning, caption, fake.skinned});
  return NextAnswer(fake.goAheads);
}

bool FolderWorkClaim::Take() {
  ++fake.claimsTried;
  // A second Take on a held claim succeeds without raising claimsHeld, which the destructor lowers
  // only once. The try itself is still counted.
  if (held_) return true;
  // With otherCopyAtWork = 2 two tries are refused and the third takes the claim; -1 is never
  // lowered and refuses each one.
  if (fake.otherCopyAtWork != 0) {
    if (fake.otherCopyAtWork > 0) --fake.otherCopyAtWork;
    return false;
  }
  held_ = &fake;
  ++fake.claimsHeld;
  return true;
}

FolderWorkClaim::~FolderWorkClaim() {
  // A claim must not live across ResetFake: the fresh count starts at 0 and would fall to -1 here.
  if (held_) --fake.claimsHeld;
}

void ShowMainWindow() { fake.windowShown = true; }

void DestroyMainWindow() { fake.windowDestroyed = true; }

void OpenUrl(const char* address) { fake.opened.push_back(address); }

namespace {
// The registry the run reaches: the player's, or in an elevated run the administrator's.
FakePlatform::DllOverrides& Registry() {
  // Chosen anew at each call: what an elevated run sets is not seen by the player's run after it,
  // and the other way round.
  return fake.elevated ? fake.administratorsDllOverrides : fake.dllOverrides;
}

FakePlatform::RememberedOverrides& Memory() {
  return fake.elevated ? fake.administratorsRememberedOverrides : fake.rememberedOverrides;
}

// The program's entry as stored, made where `make` says so; null where there is none.
template <typename Value>
Value* EntryOf(std::map<std::string, Value>& registry, const char* program, bool make) {
  // The pointer leads into the map and stays good until that program's entry is erased, since
  // std::map does not move its entries.
  const std::string stored = StoredName(registry, program);
  if (stored.empty() && !make) return nullptr;
  return &registry[stored.empty() ? program : stored];
}

std::map<std::string, std::string>* OverridesOf(const char* program, bool make) {
  return EntryOf(Registry(), program, make);
}
}  // namespace

bool RunsUnderWine() { return fake.underWine; }

Text SteamAppIdOfProgramFolder() { return Text(fake.steamAppId.c_str()); }

Text ProtonPrefixAppId() { return Text(fake.protonPrefixAppId.c_str()); }

Text ProgramFileName() { return Text(fake.programFileName.c_str()); }

bool SystemHasDll(const char* name) { return !StoredName(fake.systemDlls, name).empty(); }

bool ReadDllOverride(const char* program, const char* dll, Text& value) {
  value = Text();
  const std::map<std::string, std::string>* overrides = OverridesOf(program, false);
  // Presence is judged by the DLL's name, not its value: an override stored as an empty text still
  // returns true.
  const std::string stored = overrides ? StoredName(*overrides, dll) : "";
  if (stored.empty()) return false;
  value.Append(overrides->at(stored).c_str());
  return true;
}

bool SetDllOverride(const char* program, const char* dll, const char* value) {
  if (fake.overridesRefused) return false;
  // Never null, because the entry is made when it is missing.
  std::map<std::string, std::string>& overrides = *OverridesOf(program, true);
  const std::string stored = StoredName(overrides, dll);
  overrides[stored.empty() ? dll : stored] = value;
  return true;
}

bool DeleteDllOverride(const char* program, const char* dll) {
  if (fake.overridesRefused) return false;
  // Deleting an override that is not there succeeds; only overridesRefused makes this fail.
  if (std::map<std::string, std::string>* overrides = OverridesOf(program, false))
    overrides->erase(StoredName(*overrides, dll));
  return true;
}

bool RememberPlayersDllOverride(const char* program, const char* dll, const char* value) {
  if (fake.rememberingRefused) {
    // A failed remembering also drops what was remembered earlier, so that a later recall does not
    // bring back an outdated value.
    ForgetPlayersDllOverride(program, dll);
    return false;
  }
  auto& remembered = *EntryOf(Memory(), program, true);
  const std::string stored = StoredName(remembered, dll);
  // A null `value` is stored as nullopt, which recalls as NoValue: the player had no override.
  // With no entry at all the recall says Nothing.
  remembered[stored.empty() ? dll : stored] =
      value ? std::optional<std::string>(value) : std::nullopt;
  return true;
}

RememberedOverride RecallPlayersDllOverride(const char* program, const char* dll, Text& value) {
  value = Text();
  const auto* remembered = EntryOf(Memory(), program, false);
  const std::string stored = remembered ? StoredName(*remembered, dll) : "";
  if (stored.empty()) return RememberedOverride::Nothing;
  const std::optional<std::string>& before = remembered->at(stored);
  if (!before) return RememberedOverride::NoValue;
  value.Append(before->c_str());
  return RememberedOverride::Value;
}

bool ForgetPlayersDllOverride(const char* program, const char* dll) {
  FakePlatform::RememberedOverrides& memory = Memory();
  auto* remembered = EntryOf(memory, program, false);
  if (!remembered) return true;
  remembered->erase(StoredName(*remembered, dll));
  // As the keys that then hold nothing go.
  if (remembered->empty()) memory.erase(StoredName(memory, program));
  return true;
}

void EnableControlSkin(SkinScheme) { fake.skinned = true; }

// The program's elevated run, in this process: the same logic, with the folder's protection lifted.
ElevatedRun RunAsAdministrator(const char* arguments) {
  // Noted before the player's decision, so a refused request is in the list as well.
  fake.elevatedRuns.push_back(arguments);
  if (!fake.allowsElevation) return {false, 0, Text()};
  fake.elevated = true;
  // Cleared so that an earlier run's answer cannot pass for this one's.
  fake.elevatedAnswer.reset();
  unsigned long exitCode = 0;
  // The end of the elevated process must not end the caller's: its throw stops here and becomes
  // the exit code. That covers endAfterChanges too, which gives kFakeCrash. A run that simply
  // returns has exit code 0.
  try {
    RunElevated(arguments);
  } catch (const FakeProcessEnd& end) {
    exitCode = end.exitCode;
  }
  fake.elevated = false;
  // A run that ended without answering gives an empty text.
  return {true, exitCode, Text(fake.elevatedAnswer.value_or("").c_str())};
}

void AnswerElevatedRequest(const char* answer) {
  // The first answer counts and later ones are dropped; outside an elevated run nothing is noted.
  if (fake.elevated && !fake.elevatedAnswer) fake.elevatedAnswer = answer;
}

// Throws, so that nothing after the call runs, just as with a real process end. Unlike there, the
// stack is unwound, so destructors such as the claim's still run.
void EndProcess(unsigned long exitCode) { throw FakeProcessEnd{exitCode}; }

// A stand-in for the platform operations: the program's directory in memory, the boxes a user
// would see and what happens to the window. The handlers run natively against it, and the tests
// read back what a user would find.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/release_spec.h"
#include "platform/platform.h"

// The kinds of box a user can meet: an OK box without or with the information icon, an error box
// with Retry and Cancel, or a warning with Yes and No.
enum class FakeBoxKind { Plain, Information, Retry, Warning };

struct FakeBox {
  std::string text;
  FakeBoxKind kind;
  std::string caption;
  bool skinned = false;  // the control skin was on when it appeared
  bool operator==(const FakeBox& other) const {
    return text == other.text && kind == other.kind && caption == other.caption &&
           skinned == other.skinned;
  }
};

// A failed comparison shows the box as a user reads it.
inline void PrintTo(const FakeBox& box, std::ostream* out) {
  *out << "[" << box.caption << "] " << box.text;
}

struct FakeFailure {
  FileFault fault;
  std::string reason;
  int times = -1;  // how many more tries fail; -1: every one
  // Who holds the file, as the platform learns it.
  bool runningImage = false;
  std::string programs = {};
};

struct FakePlatform {
  // The release section the program carries; no bytes for the generic program.
  std::vector<unsigned char> release;
  // The program's directory: each file's name as stored, with its content, and the directories.
  // Names match in any letter case, as on Windows. A file in a folder is "<folder>\\<name>",
  // and is written only where its folder is.
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  // Names that are links (symbolic links, junctions), to a file or a folder: they count as there,
  // and every operation at them or below them is refused.
  std::set<std::string> links;
  // Names at which a pipe or a device stands: they count as there, and every operation at them or
  // below them is refused.
  std::set<std::string> nonFiles;
  // Files that are there but cannot be read whole.
  std::set<std::string> unreadable;
  // Files whose writing or deletion fails, by name.
  std::map<std::string, FakeFailure> failingWrites, failingDeletes;
  // The user's answers to the Retry boxes, in order; Cancel once they run out.
  std::vector<bool> retries;
  // The user's answers to the warnings, Yes or No, in order; No, the default, once they run out.
  std::vector<bool> goAheads;
  // A folder only an administrator may change: every write and deletion is refused but in the
  // program's elevated run, which the user allows when Windows asks, or not.
  bool protectedFolder = false;
  bool allowsElevation = true;
  std::string arguments;  // the program's command line past its name
  // The process ends (FakeProcessEnd, kFakeCrash) once this many files were changed: written,
  // copied, moved or deleted, folders made or removed. 0: never.
  int endAfterChanges = 0;
  int changes = 0;
  // Wine: whether the program runs under it, the names of the files in the system folder, and the
  // DLL overrides in the registry, by program, then by DLL, each name in any letter case as there.
  // An elevated run reaches the administrator's, another account's.
  bool underWine = false;
  std::set<std::string> systemDlls;
  using DllOverrides = std::map<std::string, std::map<std::string, std::string>>;
  DllOverrides dllOverrides, administratorsDllOverrides;
  bool overridesRefused = false;  // every setting or deletion of an override fails
  // What the program remembers of the player's overrides, likewise: a DLL's value, or nullopt
  // for "there was none".
  using RememberedOverrides =
      std::map<std::string, std::map<std::string, std::optional<std::string>>>;
  RememberedOverrides rememberedOverrides, administratorsRememberedOverrides;
  bool rememberingRefused = false;  // every remembering fails
  // Steam: the app id of the game whose folder the program's is, as its library's manifest says
  // ("" where none does), and that of the Proton prefix the run is in ("" outside one).
  std::string steamAppId, protonPrefixAppId;
  std::string programFileName = "BrindlemoorPatch.exe";  // the program's own file name

  // Another copy of the program at work in the folder: how many more claims on it are refused
  // (-1: every one, 0: none). The claims this copy holds, those it tried to take, and the changes
  // to the directory (counted as `changes` are) made while it held one. File operations: every
  // look at the directory, change or not.
  int otherCopyAtWork = 0;
  int claimsHeld = 0, claimsTried = 0;
  int changesClaimed = 0;
  int fileOperations = 0;

  // Long work's progress: what it does and its whole, as last begun, and its steps (the file, the
  // share of the whole), in order.
  std::string progressDoing;
  uint64_t progressWhole = 0;
  std::vector<std::pair<std::string, uint64_t>> progressSteps;
  // The player presses 取消 once this many steps began (-1: never), or while `cancelInside` is
  // written or read, which then stays as it was. Either way no further step is reported.
  int cancelAfterSteps = -1;
  std::string cancelInside;
  bool cancelled = false;

  std::vector<std::string> written;   // names, in the order their writes succeeded
  int digests = 0;                    // files read whole for their SHA-256
  std::vector<std::string> prepared;  // names whose digest was asked to be worked out ahead
  std::vector<FakeBox> boxes;
  std::vector<std::string> opened;  // addresses handed to the browser
  bool skinned = false;
  bool windowShown = false, windowDestroyed = false;
  bool runtimeReady = false;
  const WindowDescription* startWindow = nullptr;  // loaded once the runtime was ready
  const WindowDescription* loopRanWith = nullptr;  // the window the message loop ran for
  std::vector<std::string> elevatedRuns;           // their command lines, in order
  bool elevated = false;                           // an elevated run is going on
  std::optional<std::string> elevatedAnswer;       // what the elevated run going on answered, once
};

// What EndProcess throws, so that a test sees the exit code.
struct FakeProcessEnd {
  unsigned long exitCode;
};
// The exit code of a process that ended in the middle of its work (endAfterChanges).
constexpr unsigned long kFakeCrash = 0xDEAD;

extern FakePlatform fake;

// A release for the tests: this game's names and texts, small payloads of their own. The
// further files' bytes are `fileContents`, one for each of spec.files.
struct TestRelease {
  ReleaseSpec spec;
  std::string archive, gameExecutable, picture;
  std::vector<std::string> fileContents;
};
TestRelease ThisGameRelease();

// Starts over with an empty directory, nothing shown and the program carrying `release`.
void ResetFake(const TestRelease& release = ThisGameRelease());
// The same folder, now with another program carrying `release` (a newer version of the patch).
void CarryRelease(const TestRelease& release);

// The operations the program's logic calls. Everything behind them is Windows; nothing in front of
// them includes <windows.h>, so the logic builds and is tested natively against a fake.
//
// Texts are UTF-8. The platform hands them to Windows as UTF-16 through its wide functions, so
// they read the same whatever the system's code page.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "format/digest.h"
#include "platform/text/pure/owned_string.h"

// What the platform calls: the program's entry routine, once on the main thread at process
// start-up. It returns when the message loop has ended.
void ProgramMain();

// An event handler: no arguments, no result.
using Routine = void (*)();

// One push button of a window, as the window's description lists it.
struct ButtonDescription {
  int id;
  const char* caption;
  int left, top, width, height;  // client coordinates
  bool visible;
  Routine clicked;
  bool runsAsWork;  // `clicked` is long work (see below)
};

// A fixed-size top-level window with a stretched background picture and push buttons.
struct WindowDescription {
  const char* title;
  int width, height;  // outer size, frame and title bar included
  bool visible;       // shown by creation itself
  bool enabled;
  bool minimiseBox, maximiseBox, sizable;
  bool escapeCloses;
  const unsigned char* picture;  // a JPEG file in memory, up to pictureEnd
  const unsigned char* pictureEnd;
  const char* iconGroup;  // name of the icon group resource the window icons come from
  const ButtonDescription* buttons;
  int buttonCount;
  const int* tabOrder;  // control ids in Tab order
  int tabOrderCount;
  Routine created;  // creation finished, before the window is ever shown
};

// Bytes in the program's own image, read in place.
struct ProgramBytes {
  const unsigned char* data;
  size_t size;
};
// The section of the program's own image that its section table names `name` (eight bytes, no
// terminator); no data where there is none.
ProgramBytes OwnImageSection(const char (&name)[8]);

// The program's own command line past its name: empty when a player starts it.
Text ProgramArguments();
// Start-up and the message loop.
void InitialiseRuntime();
void LoadStartWindow(const WindowDescription& window);
void RunMessageLoop();

// Files beside the program: in the directory that holds its executable, whatever the current
// directory is, addressed by their bare names; a file in a folder beside the program as
// "<folder>\\<name>".
// Blocked: security software refused or took away the file. NotAsWritten: the file, read back once
// it was in place, holds other bytes than were written. Protected: access was denied to a file
// that is not read-only, or in its folder: only an administrator may change it. Link: the file, or
// a folder on its way below the program's folder, is a link (symbolic link, junction, mount
// point), which the program never goes through. WrongKind: a folder stands where a file belongs,
// or a file where a folder does. NotAFile: what stands there, or on the way, is neither a file nor
// a folder (a pipe, a device), which the program never reads, writes or deletes. Damaged: the file
// holds what the program cannot read as what it should be (its record of kept originals).
// KeptCopyMissing, KeptCopyChanged: an original kept in the originals folder is not there any
// more, or holds other bytes than were kept.
enum class FileFault {
  None,
  InUse,
  DeniedOrReadOnly,
  DiskFull,
  Blocked,
  NotAsWritten,
  Protected,
  Link,
  WrongKind,
  NotAFile,
  Damaged,
  KeptCopyMissing,
  KeptCopyChanged,
  Cancelled,
  Other
};
// Who holds a file that could not be replaced or deleted, where Windows can say.
struct Holders {
  bool runningImage = false;  // the file is a running program's own image: the game itself
  Text programs;              // the names of other programs holding it, separated by "、"
};
struct FileOutcome {
  FileFault fault;
  Text reason;  // the system's own words for the fault, in the user's language; empty when the
                // system has none (NotAsWritten, Link, WrongKind, NotAFile, Damaged)
  Holders holders = {};  // InUse only
  // The name below the program's folder of the item at fault, where it is not the file the
  // operation was asked about: a folder on its way that is a link, a file or a pipe, or the other
  // file of a copy or a move. Empty when the fault is that file's own.
  Text at = {};
  bool failed() const { return fault != FileFault::None; }
};
// A file of that name is there (a directory does not count), or a link, a pipe or a device is,
// there or on the way: something stands there that an operation on it will refuse.
bool FileExistsBesideProgram(const char* name);
// Writes `size` bytes as the whole new content of the file, which is replaced only once the new
// content is complete: a failure leaves the old file as it was. Succeeds only when the file, read
// back once in place, holds exactly those bytes.
FileOutcome WriteFileBesideProgram(const char* name, const unsigned char* bytes, size_t size);
// Deletes the file with the temporaries interrupted writes of it left; never a link or a folder.
FileOutcome DeleteFileBesideProgram(const char* name);
// Deletes only the temporaries interrupted writes of the file left, where they can be: for a name
// an operation handles without writing or deleting it this time.
void SweepTemporariesBesideProgram(const char* name);
// The SHA-256 of a file beside the program. Absent: there is no such file (a folder counts as
// none); Unreadable: it is there but cannot be read whole. Where it was prepared for that name, the
// answer waits for that work and is taken from it while the file is still the one it read (the
// same size and last-write time); otherwise the file is read now.
constexpr size_t kFileDigestSize = kDigestSize;
enum class DigestResult { Done, Absent, Unreadable };
DigestResult FileDigestBesideProgram(const char* name, unsigned char (&digest)[kFileDigestSize]);
// Starts reading a file beside the program for its SHA-256 on a thread of its own, so that a later
// FileDigestBesideProgram finds it done: a large file takes longer to read than a click may wait.
void PrepareFileDigestBesideProgram(const char* name);

// What installation keeps of the files it replaces, in a folder beside the program. Each of these
// takes the same steps and care as a write: a program holding a file for a moment is waited out,
// and a failure comes with the system's reason.
struct FileContent {
  bool present;                           // false: there is no such file
  unsigned char digest[kFileDigestSize];  // the SHA-256 of a present file
};
FileOutcome ReadFileContentBesideProgram(const char* name, FileContent& content);
// A folder of that name is there, or a link, a pipe or a device is, there or on the way.
bool FolderExistsBesideProgram(const char* name);
// Succeeds when the folder is there afterwards, also when it was before.
FileOutcome CreateFolderBesideProgram(const char* name);
// Removes the folder once it is empty (deleting a file in it takes that file's temporaries with
// it); a folder that still holds anything stays, and that is no failure: it is not the program's
// to empty.
FileOutcome RemoveFolderBesideProgram(const char* name);
// Copies `source` as the whole new content of `copy`, read and written a piece at a time (an
// archive may be hundreds of MB), replacing `copy` only once the copy is complete. `digest` gets
// the SHA-256 of what was copied; succeeds only when the copy, read back in place, has it.
FileOutcome CopyFileBesideProgram(const char* source, const char* copy,
                                  unsigned char (&digest)[kFileDigestSize]);
// Puts `source`, which must hold `digest`, in the place of `target` in one step; the source is
// gone afterwards. Refused where a write would be (a read-only target, say), and with
// KeptCopyMissing or KeptCopyChanged where the source is not there or holds other bytes, leaving
// the target as it is. Succeeds only when the target, read back, has `digest`.
FileOutcome MoveFileBesideProgram(const char* source, const char* target,
                                  const unsigned char (&digest)[kFileDigestSize]);
// A small text file's whole content; a file that is not there reads as empty, one larger than
// kMostRecordBytes (format/originals_record_lines.h, 1 MiB) is Damaged.
FileOutcome ReadTextFileBesideProgram(const char* name, Text& text);

// One copy of the program at a time installs or removes in a game folder, whatever the copies'
// names: two at once would each take the other's work for the player's files. The folder is known
// by its final path, letter case aside. A claim is held until its owner goes or the process ends,
// on whichever thread; the run as administrator takes none, its player's run holds it meanwhile.
class FolderWorkClaim {
 public:
  FolderWorkClaim() = default;
  ~FolderWorkClaim();
  FolderWorkClaim(const FolderWorkClaim&) = delete;
  FolderWorkClaim& operator=(const FolderWorkClaim&) = delete;
  // Claims the folder for this copy's work. False, claiming nothing, while another copy (or
  // another account's) is at work in it.
  bool Take();

 private:
  void* held_ = nullptr;  // the platform's object, while the claim is held
};

// Long work. A button's handler that is long work (installing or removing an archive of hundreds
// of MB) runs on a thread of its own while the window goes on answering, and no button takes a
// click until it has returned. Boxes it shows come up as they always do, and it waits for the
// answer. Once it has been at work for a moment (time spent on a box does not count), the window
// shows its progress and a 取消 button; closing the window asks it to stop too, then no more boxes
// come up and the program ends once the handler has returned. Outside long work (the run as
// administrator) these do nothing and nothing is ever cancelled.
// What the work does, shown before the file at work ("正在安装汉化"), and its whole, in bytes.
void BeginProgress(const char* doing, uint64_t whole);
// The next step: the file it works on and the bytes of the whole it counts for, which the file
// operations fill as they read and write. A step is counted whole once the next one begins.
void ProgressOnFile(const char* name, uint64_t share);
// Whether the player asked the work to stop. A file operation then stops between two pieces,
// leaving its file as it was (FileFault::Cancelled), and no further step should begin.
bool WorkCancelled();

// User interface.
// Boxes are task-modal and have no owner: the window takes no input while one is open.
enum class BoxIcon { None, Information };
// A box with an OK button.
void ShowMessageBox(const char* text, BoxIcon icon, const char* caption);
// A failure the user can do something about and then try again: the error icon with Retry and
// Cancel buttons. True when the user chose Retry.
bool AskToRetry(const char* text, const char* caption);
// A warning the user may go past: the warning icon with Yes and No buttons, No the default. True
// when the user chose Yes.
bool AskToGoAhead(const char* text, const char* caption);
void ShowMainWindow();
// Asks for the main window's destruction, which the message loop carries out after the caller
// has returned.
void DestroyMainWindow();
void OpenUrl(const char* address);
// A run of the program as administrator: whether it ran (the user may decline Windows' question),
// the exit code it ended with, and the answer it sent (AnswerElevatedRequest); empty when it sent
// none.
struct ElevatedRun {
  bool ran;
  unsigned long exitCode;
  Text answer;
};
// Starts the program again as administrator with `arguments`, Windows asking the user first, and
// waits for it to end.
ElevatedRun RunAsAdministrator(const char* arguments);
// In a run started by RunAsAdministrator: sends `answer` to the run that started it, once, before
// the run ends. Elsewhere it does nothing.
void AnswerElevatedRequest(const char* answer);
// Ends the process at once with this exit code.
[[noreturn]] void EndProcess(unsigned long exitCode);
enum class SkinScheme { Heather = 1, Peat, Mist };
// Draws the thread's push buttons, present and future ones, message boxes' included, in a scheme.
void EnableControlSkin(SkinScheme scheme);

// Wine (and Proton, which is Wine): a game there loads Wine's builtin of a DLL that Windows has
// rather than one of that name beside it, unless the player's registry says otherwise for the
// game. The program changes the registry in the player's own run only: an administrator may be
// another account, with a registry of its own.
// Whether the program runs under Wine rather than on Windows.
bool RunsUnderWine();
// Whether the system folder holds a file of that bare name: under Wine, one of its builtins.
bool SystemHasDll(const char* name);
// One value of `program`'s DLL overrides in the user's registry
// (HKCU\Software\Wine\AppDefaults\<program>\DllOverrides), named after the DLL without ".dll":
// true where it is there as a text, which `value` then holds.
bool ReadDllOverride(const char* program, const char* dll, Text& value);
// Sets it as a text, making the keys it needs; true once it holds `value`.
bool SetDllOverride(const char* program, const char* dll, const char* value);
// Deletes it; the keys stay. True once it is gone, also when it was never there.
bool DeleteDllOverride(const char* program, const char* dll);
// What the program remembers of the player's own override of a DLL from before installation
// set one, in the user's registry beside Wine's
// (HKCU\Software\Translation Patch\DllOverrides Before Installation\<program>\<dll>), so that
// removal gives it back: nothing, that there was no value, or the value.
enum class RememberedOverride { Nothing, NoValue, Value };
// Remembers `value`, or with null that there was none, in place of what was remembered; true once
// it is remembered, and nothing is where it could not be.
bool RememberPlayersDllOverride(const char* program, const char* dll, const char* value);
// What is remembered; `value` holds it where that is a Value. Nothing also where the memory cannot
// be read.
RememberedOverride RecallPlayersDllOverride(const char* program, const char* dll, Text& value);
// Forgets it, and the keys that then hold nothing; true once nothing is remembered, also when
// nothing was.
bool ForgetPlayersDllOverride(const char* program, const char* dll);

// Steam: under Proton each game runs in a Wine prefix of its own (steamapps/compatdata/<app id>)
// and reads only that prefix's registry. A run started from a file manager, or added to Steam as a
// game of its own, is in another prefix.
// The Steam app id of the game whose folder the program's folder really is, where that is one of
// a Steam library's (<library>\steamapps\common\<folder>, with a manifest
// <library>\steamapps\appmanifest_<app id>.acf whose installdir is <folder>, letter case aside);
// empty elsewhere, and where no manifest that can be read, or more than one, says so.
Text SteamAppIdOfProgramFolder();
// The app id of the Proton prefix this run is in, as Steam names it in the environment
// (STEAM_COMPAT_DATA_PATH, .../compatdata/<app id>); empty outside one.
Text ProtonPrefixAppId();
// The program's own file name, as it stands in its folder.
Text ProgramFileName();

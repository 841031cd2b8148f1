// What an end-to-end scenario is: the game directory the driver makes, the app started there,
// and what the player does with it. Rows name the fields they set and leave the defaults out.
// ctest runs the scenarios tests/e2e/scenarios.txt lists. The tables are made once the release
// record is read (tests/e2e/release_record.h): the files they name are the release's.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/session.h"
#include "tests/e2e/ui_checks.h"

// A button by its control id, or the Space key on whichever button has the focus.
enum class Press { Remove = 1, Forum = 2, Install = 3, Space = 0 };

// What the driver does, or makes sure of, before a press.
enum class Do {
  PutOldFile,                   // `name`, `size` bytes unlike the payloads
  PutLongerOldFile,             // `name`, `size` bytes longer than its payload, unlike it
  MakeReadOnly,                 // `name`
  MakeDirectory,                // `name`
  Clear,                        // `name`, file or directory
  PutOtherFile,                 // `name`, `size` bytes: a file the program has no business with
  HoldOpen,                     // `name`, by another process without sharing (see Step)
  RunGame,                      // `name` is the game program, started from the game directory
  ExpectWriteRefused,           // the system itself refuses to write `name`: no root override
  ExpectRoomForExecutableOnly,  // the drive has room for the game executable but not the archive
  ExpectBackslashTrailByte,     // the program's path has a character whose trail byte is '\'
  ExpectFocus,                  // `focused` has the focus
  // `name`: an edition of the game executable the release was made for, beside the driver, put
  // in the game directory as the release's game executable
  PutEdition,
  StandInBrowser,  // the browser is our stand-in, which notes what it opens
  // Security software in the app, until the step ends or the player presses Retry: it refuses
  // to let `name` be read back once written (ERROR_VIRUS_INFECTED), or removes it as it is.
  SecuritySoftwareRefuses,
  SecuritySoftwareRemoves,
  // The game directory is one only an administrator may change, until the step ends: the app's
  // writes and deletions there are refused, those of its elevated run are not.
  NeedAdministrator,
  // The app ends, as at a crash or a power cut, just before its first change to `name` (a path
  // relative to the game directory, or a file name wherever it is) after the press.
  EndAppBefore,
  // `name`, a text file, opened and saved again by an editor: CRLF line ends and a byte order mark.
  SaveAgainInEditor,
  // `name` loses its second half, as a damaged file may.
  CutShort,
  // The older version of the release, `name` beside the driver, installed as the player did
  // before: copied into the game directory, run there to install its every file as its run as
  // administrator does (no window), and taken away again.
  InstallOlderVersion,
  // `name` becomes a link (made by the Unix `ln -s`) to a folder outside the game directory that
  // holds files of the names the program uses; every later step checks that folder is unchanged,
  // byte for byte.
  LinkOutside,
  // `name` becomes a named pipe (a FIFO, made by the Unix `mkfifo`), which every later step checks
  // is still there as it was.
  MakePipe,
  // The disk takes the app's writes at E2E_SLOW_DISK_MIB_PER_SECOND (probe_protocol.h) until the
  // step ends, so that the work on a large file lasts long enough to be watched and cancelled.
  SlowDisk,
  // The player's own override of the DLL `name` (without ".dll") for the game's program in
  // Wine's registry holds `value`, as winecfg or the player set it; the run takes it away again.
  SetPlayersDllOverride,
  // Another copy of the release, `name` in the game directory, started there under the
  // directory's name in upper case (the same folder under another letter case): its 安装汉化
  // pressed while the game holds a file (HoldOpen first), it sits in its failure box, at work in
  // the folder, until the holders end.
  OtherCopyAtWork,
};

struct Before {
  Do what;
  std::string name = "";  // an entry of the game directory
  size_t size = 0;
  Press focused = {};
  std::string value = "";
};

// What a step leaves at a file's place. Old and Original: of a file kept in the release's
// originals folder, the old file put under its name.
enum class Is {
  Absent,
  Payload,
  Old,          // the old file the scenario put there last
  OldReadOnly,  // likewise, and still read-only
  Original,     // the old file the scenario put there first
  Directory,
  Pipe,  // the pipe the scenario made there
};

// How the player answers the box a press brings up.
enum class Reply { Ok, Cancel, Retry, RetryOnceLetGo, Yes, No };

// What the player does while the press's work runs: nothing, or once its 取消 button shows, lets
// it be, presses it, or closes the window as with its close box.
enum class During { Nothing, Watch, Cancel, Close };

// Nothing may appear.
inline const BoxExpectation kNoBox = {};

// One press of a button and what it must leave. Every step names `press`, `archive` and
// `executable`.
struct Step {
  std::string what;
  std::vector<Before> before = {};
  Press press;
  BoxExpectation box = kNoBox;
  Is archive;     // the release's archive, by the name it is installed under
  Is executable;  // the release's game executable, likewise
  Reply reply = Reply::Ok;
  // Retry or Yes: that is pressed and this box follows. RetryOnceLetGo: first the holders end, as
  // a player closes the game, and security software lets the files be, as when the player allows
  // them.
  BoxExpectation afterRetry = kNoBox;
  // How the player answers that box (Retry or Yes to it: as above, and this box follows).
  Reply afterRetryReply = Reply::Ok;
  BoxExpectation lastBox = kNoBox;
  // When the holders let go: this many milliseconds after the press, as a virus scanner does; -1:
  // when the step ends.
  int letGoAfterPress = -1;
  // Further entries of the game directory and what the step leaves there.
  std::vector<std::pair<std::string, Is>> alsoLeft = {};
  // The DLL overrides the step leaves for the game's program in Wine's registry, as the game
  // will find them: a DLL's name and its value, "" for none.
  std::vector<std::pair<std::string, std::string>> dllOverrides = {};
  // The press ends the app half-way (Do::EndAppBefore) instead of showing a box, and the app is
  // started again once the files are checked.
  bool endsApp = false;
  // The work on a large file: how long its box may take after the press (or after Retry), in
  // milliseconds before scaling; 0: the usual time.
  int workTimeout = 0;
  // From the press to the box the driver watches whether the main window answers messages and
  // how much memory the app takes, prints the figures, and checks that the window never goes
  // unanswered as long as Windows takes for a hung one.
  bool monitored = false;
  // Anything but Nothing: the work shows its 取消 button while it runs, with the three buttons
  // disabled. Close: the app ends by itself, with no box, and is started again once the files
  // are checked.
  During during = During::Nothing;
  // The game directory, every file and folder in it, is byte for byte as it was before the press.
  bool folderUnchanged = false;
  // Pressed the moment the last box of the step before has gone, with no pause, as a quick player
  // clicks: the press is taken all the same, the buttons enabled and 取消 gone by then. The step
  // before ends with a box answered with OK; this one prepares nothing.
  bool pressedAtOnce = false;
};

enum class Entry { None, File, Directory };

struct Scenario {
  const char* name;
  // What the app's directory holds besides the app, as a game's holds its marker.
  Entry besideApp = Entry::File;
  std::string besideAppName = "";   // "": the release's marker
  bool startElsewhere = false;      // current directory: another directory than the app's...
  bool elsewhereHasMarker = false;  // ...which holds the release's marker
  // Under WORKDIR, or on a drive of its own ("T:\\game"); nullptr: WORKDIR\game.
  const char* gameDirectory = nullptr;
  // When not 0, the game directory is nested in folders until its full path is this many UTF-16
  // characters long.
  size_t gameDirectoryLength = 0;
  const char* programName = nullptr;  // nullptr: the built program's name
  // The game directory is a Steam library's (<library>\steamapps\common\<folder>), described two
  // levels up by a manifest of this app id, whose installdir is the folder's name in upper case,
  // beside another game's; nullptr: no manifest.
  const char* steamAppId = nullptr;
  // STEAM_COMPAT_DATA_PATH as the app finds it in its environment, as Proton sets it for the game
  // of an app id; nullptr: unset.
  const char* steamCompatDataPath = nullptr;
  NameOnCommandLine startedAs = NameOnCommandLine::Quoted;  // how its command line names the app
  bool plantsDlls = false;  // DLLs named as system ones lie beside the app
  // Once the main window is up: checks of the scenario's own, which end the app...
  void (*withMainWindow)(Session&) = nullptr;
  // ...or, without them, presses of the buttons, after which the window is closed. Neither: the
  // app must not take its directory for a game's.
  std::vector<Step> steps = {};
};

// A protected folder (Program Files, say) is written by the program itself started again as
// administrator: the player presses Retry, Windows asks for consent, and the elevated run does
// exactly the failed operation on exactly the failed files beside itself, shows nothing, and
// tells how each file went through its exit code.
#pragma once

#include "patch/payload_steps.h"
#include "payloads/payloads.h"
#include "platform/platform.h"

// Which operation, on which of InstalledPayloads. Removal touches the archive alone, unless the
// release keeps originals: then it may give back the game executable's too.
struct ElevatedRequest {
  PayloadOperation operation;
  bool files[kInstalledPayloadCount];
};

// The exit codes of an elevated run that did nothing: a command line it does not take, a folder
// without the game's marker. Any other code carries each file's fault, 4 bits a file.
constexpr unsigned long kArgumentsRefused = 0x100;
constexpr unsigned long kNotInGameFolder = 0x101;

// The command line of an elevated run: a few known words, never a path.
Text ArgumentsOf(const ElevatedRequest& request);
// False for anything but a command line ArgumentsOf makes.
bool ParseArguments(const char* arguments, ElevatedRequest& request);
unsigned long ExitCodeOf(const FileFault (&faults)[kInstalledPayloadCount]);
// False for a code that carries no faults.
bool FaultsOf(unsigned long exitCode, FileFault (&faults)[kInstalledPayloadCount]);

// The elevated run, from its command line to its end.
[[noreturn]] void RunElevated(const char* arguments);
// The player's run: has the request done as administrator and gives each requested file's
// outcome. False when the player declined, which counts as Cancel.
bool DoAsAdministrator(const ElevatedRequest& request,
                       PayloadOutcome (&outcomes)[kInstalledPayloadCount]);

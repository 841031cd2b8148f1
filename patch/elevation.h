// A protected folder (Program Files, say) is written by the program itself started again as
// administrator: the player presses Retry, Windows asks for consent, and the elevated run does
// exactly the failed operation on exactly the failed files beside itself, shows nothing, and
// answers how each file went.
#pragma once

#include "patch/payload_steps.h"
#include "platform/platform.h"

// Which operation, on which of the payloads. Removal without originals kept touches only the
// files that go with the patch.
struct ElevatedRequest {
  PayloadOperation operation;
  PayloadChoice files;
};

// The exit codes of an elevated run: every file went well; some failed (its answer says how each
// went); it did nothing, for a command line it does not take or a folder without the game's marker.
constexpr unsigned long kElevatedDone = 0;
constexpr unsigned long kElevatedSomeFailed = 1;
constexpr unsigned long kArgumentsRefused = 0x100;
constexpr unsigned long kNotInGameFolder = 0x101;

// The command line of an elevated run: a few known words and the payloads' numbers in the
// release, never a path: "--elevated install 0 2 5-9" (a run of three or more as its ends).
Text ArgumentsOf(const ElevatedRequest& request);
// False for anything but a command line ArgumentsOf makes of a request this release asks for.
bool ParseArguments(const char* arguments, ElevatedRequest& request);
// The answer: one letter a file, in the request's order, for its fault.
Text AnswerOf(const ElevatedRequest& request, const PayloadOutcome (&outcomes)[kMaxPayloads]);
// False for an answer that is not one of a request's.
bool FaultsOf(const char* answer, const ElevatedRequest& request,
              FileFault (&faults)[kMaxPayloads]);

// The elevated run, from its command line to its end.
[[noreturn]] void RunElevated(const char* arguments);
// The player's run: has the request done as administrator and gives each requested file's
// outcome. False when the player declined, which counts as Cancel.
bool DoAsAdministrator(const ElevatedRequest& request, PayloadOutcome (&outcomes)[kMaxPayloads]);

// Scenarios of the three buttons: installing, removing and the forum, each a table of steps on a
// game directory that the driver has prepared and whose main window is up.
#pragma once

#include <string>

#include "tests/e2e/session.h"

struct PatchScenario;

// nullptr when no such scenario exists.
const PatchScenario* FindPatchScenario(const std::string& name);
// Where the scenario's game directory is: under WORKDIR, or on a drive of its own ("T:\\game");
// nullptr for the usual WORKDIR\game.
const char* GameDirectoryOf(const PatchScenario& scenario);
// When not 0, the game directory is nested in folders until its full path is this many UTF-16
// characters long.
size_t GameDirectoryLengthOf(const PatchScenario& scenario);
// The name the program is given there; nullptr for the name it was built with.
const char* ProgramNameOf(const PatchScenario& scenario);
// Whether the game directory holds DLLs named as system ones (tests/e2e/planted_dlls.h).
bool PlantsDlls(const PatchScenario& scenario);
void RunPatchScenario(const PatchScenario& scenario, Session& session);

// Scenarios of the three buttons: installing, removing and the forum, each a table of steps on a
// game directory that the driver has prepared and whose main window is up.
#pragma once

#include <vector>

#include "tests/e2e/scenario.h"
#include "tests/e2e/session.h"

const std::vector<Scenario>& ButtonScenarios();
// `startAgain`: after a step that ends the app, starts it again in the game directory, up to its
// main window; false when that fails.
void RunSteps(const std::vector<Step>& steps, Session& session, bool (*startAgain)(Session&));

// The program started again as administrator, and the pipe its answer comes back through.
#pragma once

#include "platform/platform.h"

// What RunAsAdministrator does, calling `pipeReady` (unless nullptr) with the pipe's name once it
// waits for the answer and before the run starts: the tests connect there first, as a stranger.
ElevatedRun RunAsAdministratorListening(const char* arguments,
                                        void (*pipeReady)(const wchar_t* pipeName));

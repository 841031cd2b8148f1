// The program's two program-wide texts, written by the handlers and released at exit.
#pragma once

#include "platform/platform.h"

extern AnsiText FoundExtransName;  // what the start-up search for extrans.dll found
extern AnsiText FoundPatchName;    // what the latest search for patch.xp3 found

void ReleaseGlobalTexts();

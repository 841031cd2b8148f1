// Installation and removal alike: every file that failed is reported with why and what to do, and
// the player may try those again, as administrator where the folder is protected.
#pragma once

#include "patch/elevation.h"
#include "patch/payload_steps.h"

// Does `operation` on every payload, then reports those that failed (`lead` above them, the box
// captioned `caption`) and does them again for as long as the player presses Retry. True once
// none failed; false when the player gave up or declined to go on as administrator.
bool DoWithRetries(PayloadOperation operation, const char* lead, const char* caption,
                   PayloadOutcome (&outcomes)[kMaxPayloads]);

// Installation and removal alike: every file that failed is reported with why and what to do, and
// the player may try those again, as administrator where the folder is protected.
#pragma once

#include "patch/elevation.h"
#include "patch/payload_steps.h"

// Does `operation` on every payload, then reports those that failed (`lead` above them, the box
// captioned `caption`) and does them again for as long as the player presses Retry. Done once
// none failed; GaveUp when the player did, or declined to go on as administrator; Cancelled when
// the player stopped the work.
enum class Ending { Done, GaveUp, Cancelled };
Ending DoWithRetries(PayloadOperation operation, const char* lead, const char* caption,
                     PayloadOutcome (&outcomes)[kMaxPayloads]);
// The box after the player stopped the work: which files it did, which stayed as they were, and
// that the button may be pressed again.
void ShowCancelled(PayloadOperation operation, const PayloadOutcome (&outcomes)[kMaxPayloads]);

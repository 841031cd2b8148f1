// A virus scanner opens a freshly written file to scan it, and a game that is just closing still
// holds its executable: for that moment Windows refuses to replace or delete the file. Such a
// failure passes by itself, so a file operation is tried again for a short while (about 2 s)
// before it is reported. Nothing else is retried: a read-only file, a full disk or a missing
// folder fails at once.
#pragma once

#include "platform/failures/pure/system_errors.h"

// The pauses between the tries of an operation, in milliseconds: 8 tries over 2 s, the first ones
// soon, since most holds last a moment.
constexpr unsigned kRetryPauses[] = {50, 100, 200, 300, 400, 450, 500};

// Runs `attempt` (which returns 0 on success, else the system's error code) until it succeeds,
// fails for good or the pauses run out; `pause` waits, `stateOf` tells what stands at the target
// now. Returns the last error code.
template <typename Attempt, typename Pause, typename StateOf>
unsigned long TryWhileHeld(Attempt attempt, Pause pause, StateOf stateOf) {
  unsigned long error = attempt();
  for (unsigned milliseconds : kRetryPauses) {
    if (!error || !MayPassBySelf(error, stateOf())) break;
    pause(milliseconds);
    error = attempt();
  }
  return error;
}

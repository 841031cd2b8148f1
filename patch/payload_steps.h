// What installation and removal do to one of the payloads, in the player's run and in the
// elevated one alike. Where the release keeps originals, installation first keeps the file it is
// about to replace, and removal gives it back; see patch/payload_steps.cpp for the order of the
// steps, which leaves the folder right whenever the process ends.
#pragma once

#include "platform/platform.h"

struct PayloadOutcome {
  FileOutcome outcome = {FileFault::None, Text()};
  Text file;  // the file a failure names: the payload's own, its kept original or the record
  // Removal: the file changed after installation (the game updated it, the player replaced it)
  // and stays as it is; `originalStays`: so does the original kept of it.
  bool leftAlone = false;
  bool originalStays = false;
  bool failed() const { return outcome.failed(); }
};

// Install: writes the payload in its place, keeping first what it replaces where the release says
// so. Remove: undoes what installation did to the payload: deletes the archive or puts the kept
// original back; the game executable stays where nothing was kept of it.
enum class PayloadOperation { Install, Remove };
PayloadOutcome DoOnPayload(PayloadOperation operation, int index);
// Whether removal has anything to do: an archive, or with originals kept, the folder of them.
bool AnythingToRemove();

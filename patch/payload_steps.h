// What installation and removal do to the payloads, in the player's run and in the elevated one
// alike. Where the release keeps originals, installation first keeps each file it is about to
// replace, and removal gives it back; see patch/payload_steps.cpp for the order of the steps,
// which leaves the folder right whenever the process ends.
#pragma once

#include "format/release_layout.h"
#include "patch/originals_record.h"
#include "platform/platform.h"

struct PayloadOutcome {
  FileOutcome outcome = {FileFault::None, Text()};
  Text file;  // the file a failure names: the payload's own, its kept original or the record
  // Removal: the file changed after installation (the game updated it, the player replaced it)
  // and stays as it is; `originalStays`: so does the original kept of it.
  bool leftAlone = false;
  bool originalStays = false;
  // Removal, on the first payload of a pass: the files an earlier version of the patch installed
  // that this release no longer carries and that were left alone, one a line, without and with
  // their originals kept.
  Text droppedLeftAlone, droppedOriginalsStay;
  bool failed() const { return outcome.failed(); }
};

// Which of the payloads an operation is on, by number.
struct PayloadChoice {
  bool chosen[kMaxPayloads] = {};
};
PayloadChoice AllPayloads();

// Install: writes each chosen payload in its place, making the folders its name needs, and keeping
// first what it replaces where the release says so. Remove: undoes what installation did: deletes
// what goes with the patch or puts the kept original back, and removes the folders installation
// made once they are empty; the game executable stays where nothing was kept of it. Each chosen
// payload's outcome is told afresh; the others' stay as they were.
enum class PayloadOperation { Install, Remove };
void DoOnPayloads(PayloadOperation operation, const PayloadChoice& choice,
                  PayloadOutcome (&outcomes)[kMaxPayloads]);
// What removal would do, foretold from the facts it decides on, doing nothing: the folder as it
// stands, and where originals are kept, the record of them, read once when it is made.
class RemovalForecast {
 public:
  RemovalForecast();
  RemovalForecast(const RemovalForecast&) = delete;
  RemovalForecast& operator=(const RemovalForecast&) = delete;
  // Whether removal deletes the file of that name, letter case aside: one of the payloads, or one
  // an earlier version installed that the record names. Every other file stays, and so does one
  // that cannot be read, and every file where the record cannot be trusted.
  bool Deletes(const char* name);

 private:
  OriginalsRecord record_;
  bool trusted_ = true;
};
// Whether removal has anything to do: a file that goes with the patch, or with originals kept, the
// folder of them.
bool AnythingToRemove();

/*
 * Hands each text that is set to ReleaseText and skips a null one.
 */
#include "app/globals.h"

AnsiText FoundExtransName;
AnsiText FoundPatchName;

void ReleaseGlobalTexts() {
  if (FoundExtransName) ReleaseText(FoundExtransName);
  if (FoundPatchName) ReleaseText(FoundPatchName);
}

// The order in which the engine mounts the patch archives, as the game's standard start-up script
// (KAG's Initialize.tjs) does it: patch.xp3 beside the game's program where there is one, then
// patch2.xp3, patch3.xp3, ... from 2 upward whether or not patch.xp3 is there, stopping at the
// first number that is missing; a later archive wins over an earlier one. An archive past a missing
// number is never read.
#pragma once

#include "platform/text/pure/owned_string.h"

// The first number of the chain: patch.xp3 stands outside it, and patch1.xp3 is never read.
constexpr unsigned long kFirstArchiveNumber = 2;
// Past this no folder holds every archive before it.
constexpr unsigned long kLastArchiveNumber = 999999999;

// N for "patch<N>.xp3" at the top of the game folder, ASCII letter case aside, N from 2 up written
// in decimal without a leading zero, as the script makes the names; 0 for any other name
// ("patch.xp3", "patch03.xp3", "plugin\\patch3.xp3").
unsigned long ArchiveNumberOf(const char* name);
// The name the script looks for: "patch3.xp3" for 3.
Text ArchiveNameOf(unsigned long number);

// The last number the engine reads, given whether each archive is there (`there(number)`, asked
// from 2 upward until one is not): 1 where there is no patch2.xp3.
template <typename There>
unsigned long LastArchiveRead(There there) {
  unsigned long number = kFirstArchiveNumber;
  while (number <= kLastArchiveNumber && there(number)) ++number;
  return number - 1;
}

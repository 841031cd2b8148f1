// The engine reads patch2.xp3, patch3.xp3, ... only up to the first missing number
// (patch/archive_order.h). Installing an archive past a gap, or removing one that others come
// after, leaves archives in the folder that the game never reads: the player is warned first.
// The run as administrator never asks: its player's run did.
#pragma once

// True when installation may go ahead: the game reads every archive of the chain this release
// writes, the archives in the folder and the release's own before it, or the player, warned which
// is missing and which of the release's the game would not read, chose to install anyway.
bool ArchiveOrderAllowsInstall();
// True when removal may go ahead: the game goes on reading every archive it reads now that
// removal leaves, or the player, warned which it would stop reading, chose to remove anyway.
bool ArchiveOrderAllowsRemoval();

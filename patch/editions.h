// A release may name the editions of the game its executable was made from. Installing over any
// other would leave a game that may not start, so the player is warned first.
#pragma once

// Begins reading the game executable beside the program, where the release names editions, so
// that the install button finds its digest worked out.
void PrepareEditionCheck();
// True when installation may go ahead: the release names no editions, the game executable beside
// the program is one of them or already ours, or the player, warned that it is none of them, chose
// to install anyway.
bool EditionAllowsInstall();

// The control skin: it subclasses the thread's push buttons, message boxes' ones included, so that
// only their painting changes. The logic switches it on through the seam (EnableControlSkin).
#pragma once

// Switches the skin off and gives every button its own painting back; true when it was on.
bool DisableControlSkin();
// The scheme the skin draws in, 1 to 3; 0 while it is off.
int ActiveSkinStyle();

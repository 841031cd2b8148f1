// Installation and removal by one copy of the program at a time in a game folder: two copies at
// work there at once would each take the other's files for the player's.
#pragma once

#include "platform/platform.h"

// What the player reads while another copy of the program, of whatever name, is at work there.
extern const char kOtherCopyAtWork[];

// Claims the game folder for this copy's work, asking the player to wait for as long as another
// copy is at work in it and they press 重试. False once they pressed 取消: nothing was touched.
bool ClaimFolderForWork(FolderWorkClaim& claim, const char* caption);

// The end of the process when it cannot go on: the lowest room of the platform layer, which every
// other one may call and which calls none of them.
#pragma once

enum class FatalReason { OutOfMemory, WindowNotCreated };

// Tells the user in a box and ends the process with exit code -1. The system frees what the
// process held.
[[noreturn]] void RaiseFatalError(FatalReason reason);

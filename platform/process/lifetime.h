// The platform's part of the process's life around the program's main routine.
#pragma once

// The shutdown sequence after the message loop; returns the process's exit code, the code of the
// quit request that ended the loop.
int EndProgram();

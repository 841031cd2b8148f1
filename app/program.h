#pragma once

// The program's entry routine, called once on the main thread by the process start-up; it returns
// when the message loop has ended.
void ProgramMain();

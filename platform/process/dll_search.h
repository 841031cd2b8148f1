#pragma once

// Makes the system folder the only place DLLs are loaded from; the first thing the program does.
void RestrictDllSearchToSystemFolder();

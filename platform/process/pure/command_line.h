// The command line as Windows hands it over, kept free of Windows calls so it can be tested
// natively.
#pragma once

// Where the arguments start: past the program's name and the blanks after it. A quoted name ends
// at its closing quote. An unquoted one ends at the first blank, unless the text up to a later
// blank is the end of the program's own path (`executablePath`), with or without ".exe": Windows
// starts a program by an unquoted path with blanks too (C:\Program Files\Game\Patch.exe).
const wchar_t* ArgumentsAfterProgramName(const wchar_t* commandLine, const wchar_t* executablePath);

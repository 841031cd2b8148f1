// The command line as Windows hands it over, kept free of Windows calls so it can be tested
// natively.
#pragma once

// Where the arguments start: past the program's name (quoted or not) and the blanks after it.
const wchar_t* ArgumentsAfterProgramName(const wchar_t* commandLine);

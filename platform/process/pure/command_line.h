// The command line as Windows hands it over, kept free of Windows calls so it can be tested
// natively.
#pragma once

#include <stddef.h>

#include "platform/text/pure/owned_string.h"

// Where the arguments start: past the program's name and the blanks after it. A quoted name ends
// at its closing quote. An unquoted one ends at the first blank, unless the text up to a later
// blank is the end of the program's own path (`executablePath`), with or without ".exe": Windows
// starts a program by an unquoted path with blanks too (C:\Program Files\Game\Patch.exe).
const wchar_t* ArgumentsAfterProgramName(const wchar_t* commandLine, const wchar_t* executablePath);

// The elevated run sends its answer back through a pipe that the starting run names at the end of
// its command line: " --answer \\.\pipe\patch-answer-<process id>-<32 hex digits>". The platform
// adds these words and takes them off again, so the program's logic never meets them.
constexpr size_t kAnswerPipeRandomSize = 16;  // 128 bits from the system's random source
// The pipe's name, from the starting run's process id (32 bits) and random bytes.
WideText AnswerPipeName(unsigned long processId,
                        const unsigned char (&random)[kAnswerPipeRandomSize]);
// `arguments` followed by the words that name the pipe.
WideText WithAnswerPipe(const wchar_t* arguments, const wchar_t* pipeName);
// Where the pipe's name starts when `arguments` end in those words exactly as WithAnswerPipe
// writes them with a name of AnswerPipeName's form; nullptr otherwise. `argumentsLength` gets the
// length of the arguments before the words: the whole length when they are not there.
const wchar_t* AnswerPipeIn(const wchar_t* arguments, size_t& argumentsLength);

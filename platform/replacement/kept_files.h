// The operations on kept originals (the seam's ones beside the program) on full paths
// (PathBesideProgram), with the same care as WriteWholeFile.
#pragma once

#include "platform/platform.h"

FileOutcome ReadFileContentAt(const WideText& path, FileContent& content);
FileOutcome CreateFolderAt(const WideText& path);
// The folder, once empty; a folder holding anything stays, and that is no failure.
FileOutcome RemoveFolderAt(const WideText& path);
FileOutcome CopyWholeFile(const WideText& source, const WideText& copy,
                          unsigned char (&digest)[kFileDigestSize]);
FileOutcome MoveWholeFile(const WideText& source, const WideText& target,
                          const unsigned char (&digest)[kFileDigestSize]);
FileOutcome ReadTextFileAt(const WideText& path, Text& text);

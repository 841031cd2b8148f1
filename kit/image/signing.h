// Authenticode signing of the release with osslsigncode, the same on Linux and Windows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/release_spec.h"

// Signs `unsignedFile` into `signedFile` (replaced) with SHA-256. "" on success, else one line
// naming the release file's key at fault. The signing time is the certificate's notBefore, so
// without a time stamp the same file and certificate always give the same bytes.
std::string SignRelease(const std::filesystem::path& unsignedFile,
                        const std::filesystem::path& signedFile, const Signing& signing);

// The command line that CreateProcess passes on so that the C runtime splits it back into
// `arguments` (UTF-8).
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

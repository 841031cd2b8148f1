// Whole files in, each within a limit that fits what it is, with the reason when it fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

// Limits of the files read whole, well above what each is.
constexpr std::uint64_t kReleaseFileLimit = 1 << 20;
constexpr std::uint64_t kPictureFileLimit = 64 << 20;  // a 4096 × 4096 JPEG of the best quality
constexpr std::uint64_t kIconFileLimit = 16 << 20;     // dozens of 256 × 256 images, uncompressed
constexpr std::uint64_t kProgramFileLimit = 64 << 20;  // the generic program
constexpr std::uint64_t kPasswordFileLimit = 64 << 10;
constexpr std::uint64_t kPkcs12FileLimit = 1 << 20;
constexpr std::uint64_t kMessagesFileLimit = 1 << 20;  // what a tool the program runs printed

// Reads the whole file (InputFile: a regular file only) if it holds at most `limit` bytes; false
// and `fault` ("No such file or directory", "is a device, not a file", "is 2,000,000 bytes, over
// the limit of 1,048,576 bytes") when it cannot.
bool ReadFileBytes(const std::filesystem::path& path, std::uint64_t limit, ByteVector* bytes,
                   std::string* fault);

// "5,003,781 bytes".
std::string SizeText(std::uint64_t size);

// Whole files in and out, with the system's reason when it fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

// Reads the whole file; false and `fault` ("no such file", ...) when it cannot.
bool ReadFileBytes(const std::filesystem::path& path, ByteVector* bytes, std::string* fault);

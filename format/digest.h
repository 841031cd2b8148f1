// The digest a release records of a file and the program computes of it: SHA-256.
#pragma once

#include <stddef.h>

inline constexpr size_t kDigestSize = 32;

// What the program writes new content under before it takes the target's place: beside the
// target, "<target>.<8 hex digits>.installing" (platform/replacement/pure/temporary_names.h). Here
// so that the release kit can leave room for it in the names it takes.
#pragma once

#include <stddef.h>

inline constexpr wchar_t kTemporaryNameSuffix[] = L".installing";
inline constexpr size_t kTemporaryNameSuffixLength =
    sizeof kTemporaryNameSuffix / sizeof kTemporaryNameSuffix[0] - 1;
inline constexpr size_t kTemporaryNameDigits = 8;
// The UTF-16 units the temporary's name has beyond its target's: the dot, the digits, the suffix.
inline constexpr size_t kTemporaryNameAddedUnits =
    1 + kTemporaryNameDigits + kTemporaryNameSuffixLength;

// The most UTF-16 units NTFS allows in one level of a path.
inline constexpr size_t kMostNameUnits = 255;

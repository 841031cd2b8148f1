// The names under which new content is written beside its target before it takes the target's
// place: "<target>.<8 hex digits>.installing", unique to the run, and the older fixed
// "<target>.installing". Kept free of Windows calls so they can be tested natively.
#pragma once

#include "platform/text/pure/owned_string.h"

// Where new content for `target` is written first: beside it, under a name unique to the run.
WideText TemporaryPath(const WideText& target, unsigned long unique);
// Whether a bare file name is one that TemporaryPath gives (or the older fixed
// "<target>.installing") for a target of that bare name.
bool IsTemporaryOf(const wchar_t* name, const wchar_t* targetName);
// What FindFirstFileW takes to list, among others, every name that IsTemporaryOf accepts for the
// target at the full path `target`.
WideText TemporariesPattern(const WideText& target);
// What FindFirstFileW takes to list every temporary of any target in the folder whose full path is
// the first `length` characters of `folder`.
WideText FolderTemporariesPattern(const wchar_t* folder, size_t length);

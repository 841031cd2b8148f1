// A loader DLL beside the game named like one of the system's own (version.dll, winmm.dll) is
// what makes the game read the translation. Under Wine the game loads Wine's builtin of that name
// instead, unless the game's DLL overrides put the native one first: installation sets them,
// having remembered the player's own, and removal gives those back.
#pragma once

#include "platform/text/pure/owned_string.h"

// After an installation that went well, under Wine: for each DLL installed beside the game that
// the system has one of its own of, the player's override is remembered (its value, or that there
// was none), and then puts the native DLL first, unless it does already. Installed again, the
// memory from before stays while the value is still what installation set. A value that could
// not be remembered stays as it is; an override that cannot be set leaves the patch as installed
// as it is.
void PreferInstalledDllsUnderWine();
// After a removal that went well, under Wine: each of those overrides of a DLL that goes with the
// patch that still holds what installation set becomes what the player had again (none where
// there was none); one the player changed stays, and so does that of a DLL that stays. What was
// remembered then goes.
void ForgetInstalledDllOverridesUnderWine();
// The DLLs whose overrides installation sets under Wine, by their names there (without ".dll", in
// lower case), in the release's order, separated by commas: "version,winmm". Empty where the
// release installs none.
Text DllsInstallationOverrides();

// A loader DLL beside the game named like one of the system's own (version.dll, winmm.dll) is
// what makes the game read the translation. Under Wine the game loads Wine's builtin of that name
// instead, unless the game's DLL overrides put the native one first: installation sets them,
// removal takes away what it set.
#pragma once

// After an installation that went well, under Wine: for each DLL installed beside the game that
// the system has one of its own of, the game's override puts the native DLL first, unless it does
// already. An override that cannot be set leaves the patch as installed as it is.
void PreferInstalledDllsUnderWine();
// After a removal that went well, under Wine: each of those overrides of a DLL that goes with the
// patch that still holds what installation set goes; one the player changed stays, and so does
// that of a DLL that stays.
void ForgetInstalledDllOverridesUnderWine();

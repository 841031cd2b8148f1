// The archives a release installs that the game would not read, told as warnings: the release is
// made all the same, since a game's own start-up script may mount other archives than the standard
// one. The standard start-up script (KAG's Initialize.tjs) mounts patch.xp3 beside the game's
// program, then patch2.xp3, patch3.xp3, … and stops at the first number that is missing; the
// engine then finds a patch archive's files by their bare names at its root, and runs startup.tjs
// before any patch is mounted.
#pragma once

#include <string>
#include <vector>

#include "base/release_spec.h"

// "key: what to do", one a fact, for the archives' installed names (`archive_name`,
// `files[N].name`): a patch<N>.xp3 after a number the release does not carry, an archive of
// another name, one in a folder.
std::vector<std::string> ArchiveNameWarnings(const ReleaseSpec& spec);

// The same for the entries of the archive `key` names (`archive`, `files[N].source`), in the
// index's order: those in folders, and a startup.tjs at its root.
std::vector<std::string> ArchiveEntryWarnings(const std::string& key,
                                              const std::vector<std::string>& entryNames);

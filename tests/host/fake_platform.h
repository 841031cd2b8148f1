// A recording stand-in for the platform operations: the handlers run natively against it, and
// the tests read back what was called, in which order, and which texts are still alive.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FakePlatform {
  std::vector<std::string> calls;
  std::string runDirectory = "C:\\Games\\Brindlemoor";
  // Full path as passed to FindFileName -> the name stored on disk.
  std::map<std::string, std::string> files;
  // Paths whose write or deletion fails, with the system error code it leaves.
  std::map<std::string, int> failingWrites;
  std::map<std::string, int> failingDeletes;
  int lastFailure = 0;
  // The record each written path was given.
  std::map<std::string, const unsigned char*> written;
  std::set<const char*> liveTexts;
  std::vector<std::string> foreignReleases;  // texts released that the fake never handed out
  Routine exitRoutine = nullptr;
  const WindowDescription* startWindow = nullptr;
  int openSearches = 0;
};

extern FakePlatform fake;

// Clears the record and frees every text still alive.
void ResetFake();

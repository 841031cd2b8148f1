// How far long work has come: a whole in bytes, taken step by step, each step counting for a
// share of it that its file operations fill as they go. The count only grows, so a bar drawn from
// it never goes back, and a step's share is all counted once the next step begins.
#pragma once

#include <stdint.h>

#include "platform/text/pure/owned_string.h"

class ProgressCount {
 public:
  void Begin(uint64_t whole);
  void Step(uint64_t share);
  // The step's operation has done `done` of its `total` units.
  void Fraction(uint64_t done, uint64_t total);

  uint64_t whole() const { return whole_; }
  uint64_t counted() const { return counted_; }
  // From 0 to `scale`, in proportion.
  unsigned Scaled(unsigned scale) const;

 private:
  uint64_t whole_ = 0;
  uint64_t stepStart_ = 0;
  uint64_t stepShare_ = 0;
  uint64_t counted_ = 0;
};

// "45%　360 MB / 800 MB": the percentage, then what is done of the whole in MB (10^6 bytes, as
// file managers count them); below 10 MB with one decimal.
Text ProgressFigures(const ProgressCount& count);

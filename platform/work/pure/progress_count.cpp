/*
 * Keeps a byte count that rises through steps: Step opens a slice of the whole where the previous
 * one ended, and Fraction fills it. After Begin(100), the calls Step(30), Step(50) and Fraction(1,
 * 2) count 30 + 25 = 55.
 */
#include "platform/work/pure/progress_count.h"

namespace {
uint64_t Least(uint64_t a, uint64_t b) { return a < b ? a : b; }

// a * b / c without overflow for the byte counts of a release (under 2^40) and small scales.
uint64_t Proportion(uint64_t a, uint64_t b, uint64_t c) {
  // A whole or total of zero yields 0 instead of a division by zero.
  if (c == 0) return 0;
  const uint64_t whole = a / c, rest = a % c;
  return whole * b + rest * b / c;
}

void AppendMegabytes(Text& text, uint64_t bytes) {
  // Rounded to tenths before the choice, so 9,960,000 bytes become 100 tenths and print as 10 MB,
  // not 10.0 MB.
  const uint64_t tenths = (bytes + 50000) / 100000;
  if (tenths < 100) {
    text.AppendDecimal(static_cast<unsigned long>(tenths / 10)).Append(".");
    text.AppendDecimal(static_cast<unsigned long>(tenths % 10));
  } else {
    text.AppendDecimal(static_cast<unsigned long>((bytes + 500000) / 1000000));
  }
  text.Append(" MB");
}
}  // namespace

void ProgressCount::Begin(uint64_t whole) {
  *this = ProgressCount();
  whole_ = whole;
}

void ProgressCount::Step(uint64_t share) {
  stepStart_ = Least(stepStart_ + stepShare_, whole_);
  // Trimmed to what is left, so shares adding up to more than the whole cannot push the count past
  // it.
  stepShare_ = Least(share, whole_ - stepStart_);
  if (counted_ < stepStart_) counted_ = stepStart_;
}

void ProgressCount::Fraction(uint64_t done, uint64_t total) {
  const uint64_t reached = stepStart_ + Proportion(Least(done, total), stepShare_, total);
  if (counted_ < reached) counted_ = reached;
}

unsigned ProgressCount::Scaled(unsigned scale) const {
  return static_cast<unsigned>(Proportion(counted_, scale, whole_));
}

Text ProgressFigures(const ProgressCount& count) {
  Text text;
  text.AppendDecimal(count.Scaled(100)).Append("%\xE3\x80\x80");  // an ideographic space
  AppendMegabytes(text, count.counted());
  text.Append(" / ");
  AppendMegabytes(text, count.whole());
  return text;
}

/*
 * Checks which file errors are worth waiting out and how the waiting goes, without touching a disk
 * or sleeping. One table feeds pairs of error code and target state to MayPassBySelf. The other
 * tests run TryWhileHeld through RunOn, which hands it three callbacks: one plays back scripted
 * results, one records each pause instead of sleeping, one reports a fixed state. The tests then
 * compare the returned error, the count of tries and the recorded pauses.
 */
#include "platform/replacement/pure/file_retry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
TEST(MayPassBySelf, OnlyAFileHeldByAnotherProcess) {
  const struct {
    unsigned long error;
    TargetState target;
    bool passes;
  } cases[] = {
      {32, TargetState::File, true},  // sharing violation: a scanner, a closing game
      {32, TargetState::Missing, true},      {33, TargetState::File, true},  // lock violation
      {5, TargetState::File, true},  // access denied on a writable file: held or pending delete
      {5, TargetState::ReadOnlyFile, false}, {5, TargetState::Directory, false},
      {5, TargetState::Missing, false},  // a protected folder
      {112, TargetState::File, false},   // disk full
      {39, TargetState::File, false},        {3, TargetState::Missing, false},  // a missing folder
      {2, TargetState::Missing, false},      {0, TargetState::File, false},
      {681, TargetState::File, false},  // a link stays a link
      {267, TargetState::Directory, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MayPassBySelf(c.error, c.target), c.passes)
        << c.error << " on " << static_cast<int>(c.target);
}

// An operation whose tries return `results` in turn, the last one over and over.
struct Tries {
  explicit Tries(std::vector<unsigned long> results) : results(std::move(results)) {}
  // Needs at least one result: on an empty list `size() - 1` wraps round and the index runs past
  // the end. With {32}, every try reads index 0.
  unsigned long Try() { return results[std::min(tries++, results.size() - 1)]; }
  std::vector<unsigned long> results;
  size_t tries = 0;
  std::vector<unsigned> pauses;
};

unsigned long RunOn(Tries& run, TargetState state) {
  return TryWhileHeld([&] { return run.Try(); },
                      [&](unsigned milliseconds) { run.pauses.push_back(milliseconds); },
                      [&] { return state; });
}

TEST(TryWhileHeld, TriesAgainWhileHeldUpAndStopsAtSuccess) {
  Tries run({32, 32, 32, 0});
  EXPECT_EQ(RunOn(run, TargetState::File), 0u);
  EXPECT_EQ(run.tries, 4u);
  // Three failures make three pauses, each twice the one before, and none follows the success.
  EXPECT_EQ(run.pauses, (std::vector<unsigned>{50, 100, 200}));
}

TEST(TryWhileHeld, GivesUpAfterEightTriesOverAboutTwoSeconds) {
  Tries run({32});
  EXPECT_EQ(RunOn(run, TargetState::File), 32u);
  EXPECT_EQ(run.tries, 8u);
  unsigned total = 0;
  for (unsigned pause : run.pauses) total += pause;
  // The first three pauses make 350 ms, so the later ones share the remaining 1650.
  EXPECT_EQ(total, 2000u);
}

TEST(TryWhileHeld, FailsAtOnceForWhatDoesNotPass) {
  const struct {
    unsigned long error;
    TargetState target;
  } cases[] = {{5, TargetState::ReadOnlyFile}, {112, TargetState::File}, {3, TargetState::Missing}};
  for (const auto& c : cases) {
    // The 0 behind the error would turn a wrongful second try into a success, which the returned
    // error and the count would both show.
    Tries run({c.error, 0});
    EXPECT_EQ(RunOn(run, c.target), c.error);
    EXPECT_EQ(run.tries, 1u) << c.error;
    EXPECT_TRUE(run.pauses.empty()) << c.error;
  }
}

TEST(TryWhileHeld, ASuccessAtFirstTryWaitsForNothing) {
  Tries run({0});
  EXPECT_EQ(RunOn(run, TargetState::File), 0u);
  EXPECT_EQ(run.tries, 1u);
  EXPECT_TRUE(run.pauses.empty());
}
}  // namespace

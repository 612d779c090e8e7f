#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "nesting/NestFixtures.h"
#include "nesting/uNestEngine.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;

// Stars, L shapes, rings with holes and squares small enough to go into the rings: a job whose
// fast layout leaves room for a shorter one.
std::vector<TNestPart> MixedJob() {
  std::vector<TNestPart> parts;
  for (int i = 0; i < 4; ++i) parts.push_back(PartOf({testing::Star(10 + 2 * i, 4, 9, 9, 9)}));
  for (int i = 0; i < 3; ++i) parts.push_back(PartOf({testing::kLShape}));
  for (int i = 0; i < 2; ++i) parts.push_back(PartOf({Box(20, 20), Box(14, 14, 3, 3)}));
  for (int i = 0; i < 4; ++i) parts.push_back(PartOf({Box(5, 4)}));
  return parts;
}

TNestSettings MixedSheet() {
  TNestSettings s = testing::SmallSheet(60, 200);
  s.Clearance = 0.5;
  s.TimeLimitSeconds = 600;
  return s;
}

bool SameLayout(const TNestResult& a, const TNestResult& b) {
  if (a.Placements.size() != b.Placements.size() || a.Unplaced != b.Unplaced) return false;
  for (std::size_t i = 0; i < a.Placements.size(); ++i) {
    const TNestPlacement& p = a.Placements[i];
    const TNestPlacement& q = b.Placements[i];
    if (p.PartIndex != q.PartIndex || p.Angle != q.Angle || p.Translation.X != q.Translation.X ||
        p.Translation.Y != q.Translation.Y)
      return false;
  }
  return true;
}

TNestResult Improve(const std::vector<TNestPart>& parts, const TNestSettings& s, std::int64_t iterations,
                    std::int32_t threads = 0, std::uint64_t seed = 1) {
  TNestJobOptions options;
  options.IterationLimit = iterations;
  options.Threads = threads;
  options.Seed = seed;
  return CalculateNest(parts, s, options, nullptr, nullptr, nullptr);
}

TEST(Improvement, EveryBetterLayoutPassesTheAuditAndTheResultIsNeverWorse) {
  const std::vector<TNestPart> parts = MixedJob();
  const TNestSettings s = MixedSheet();
  const TNestResult fast = CalculateNest(parts, s, nullptr, nullptr, nullptr);
  TNestJobOptions options;
  options.IterationLimit = 400;
  std::vector<double> heights;
  options.OnBetterLayout = [&](const TNestResult& better) {
    EXPECT_NO_THROW(ValidateNestResult(parts, better));
    heights.push_back(UsedHeight(better));
  };
  const TNestResult improved = CalculateNest(parts, s, options, nullptr, nullptr, nullptr);
  EXPECT_NO_THROW(ValidateNestResult(parts, improved));
  EXPECT_EQ(improved.Placements.size(), parts.size());
  ASSERT_FALSE(heights.empty());
  for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_LT(heights[i], heights[i - 1]);
  EXPECT_LT(UsedHeight(improved), UsedHeight(fast));
  EXPECT_EQ(UsedHeight(improved), heights.back());
  EXPECT_EQ(improved.Improvement.Improvements, static_cast<std::int32_t>(heights.size()));
  EXPECT_EQ(improved.Improvement.Stop, isIterations);
  EXPECT_EQ(improved.Improvement.Iterations, 400);
  EXPECT_EQ(improved.Improvement.StartUsage, fast.UsagePercent);
}

TEST(Improvement, SameSeedAndBudgetGiveTheSameLayoutOnOneThreadOrTwo) {
  const std::vector<TNestPart> parts = MixedJob();
  const TNestSettings s = MixedSheet();
  const TNestResult one = Improve(parts, s, 300, 1);
  const TNestResult two = Improve(parts, s, 300, 2);
  EXPECT_EQ(one.Improvement.Threads, 1);
  EXPECT_EQ(two.Improvement.Threads, 2);
  EXPECT_TRUE(SameLayout(one, two));
  EXPECT_FALSE(SameLayout(one, Improve(parts, s, 300, 2, 7)));
}

TEST(Improvement, OffLeavesThePlacementRunsAlone) {
  const std::vector<TNestPart> parts = MixedJob();
  TNestJobOptions off;
  off.Improve = false;
  const TNestResult placement_runs = CalculateNest(parts, MixedSheet(), nullptr, nullptr, nullptr);
  const TNestResult switched_off = CalculateNest(parts, MixedSheet(), off, nullptr, nullptr, nullptr);
  EXPECT_TRUE(SameLayout(placement_runs, switched_off));
  EXPECT_EQ(switched_off.Improvement.Stop, isNotRun);
}

TEST(Improvement, CancelKeepsTheBestLayoutFound) {
  const std::vector<TNestPart> parts = MixedJob();
  std::atomic<bool> improving{false};
  int polls_after = 0;
  TNestJobOptions options;
  options.OnImproveStatus = [&](const TNestImproveStatus&) { improving = true; };
  const TNestCancel cancel = [&] { return improving && ++polls_after > 50; };
  const TNestResult r = CalculateNest(parts, MixedSheet(), options, cancel, nullptr, nullptr);
  EXPECT_EQ(r.Improvement.Stop, isCancelled);
  EXPECT_EQ(r.Placements.size(), parts.size());
  EXPECT_NO_THROW(ValidateNestResult(parts, r));
  // Before the phase, a cancel still ends the job with an error.
  EXPECT_THROW(CalculateNest(parts, MixedSheet(), options, [] { return true; }, nullptr, nullptr), ENestCancelled);
}

// Without a round budget or a cancel, the phase runs until the time limit, unless the layout
// is as short as any can be. Two squares side by side stand at the height of one: the lower
// bound, so the phase ends at once. Four squares two by two stand above both bounds (area
// and tallest part), so only the time limit ends it.
TEST(Improvement, OnlyTheLowerBoundEndsThePhaseBeforeTheTimeLimit) {
  struct TCase {
    std::size_t Squares;
    double TimeLimit;
    TImproveStop Stop;
  };
  for (const TCase& c : {TCase{2, 600, isLowerBound}, TCase{4, 1.5, isTimeLimit}}) {
    const std::vector<TNestPart> parts(c.Squares, PartOf({Box(10, 10)}));
    TNestSettings s = testing::SmallSheet(21.5, 100);
    s.Clearance = 1;
    s.TimeLimitSeconds = c.TimeLimit;
    const TNestResult r = CalculateNest(parts, s, TNestJobOptions{}, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.Improvement.Stop, c.Stop) << c.Squares;
    EXPECT_EQ(r.Improvement.Improvements, 0) << c.Squares;
    EXPECT_EQ(r.Placements.size(), c.Squares);
    if (c.Stop == isLowerBound) {
      EXPECT_EQ(r.Improvement.Iterations, 0);
    } else {
      EXPECT_GE(r.ElapsedSeconds, c.TimeLimit);
    }
  }
}

TEST(Improvement, HolesHoldWhetherAllowedOrNot) {
  std::vector<TNestPart> parts{PartOf({Box(30, 30), Box(24, 24, 3, 3)}), PartOf({Box(30, 30), Box(24, 24, 3, 3)})};
  for (int i = 0; i < 6; ++i) parts.push_back(PartOf({Box(9, 9)}));
  for (const bool holes : {true, false}) {
    TNestSettings s = testing::SmallSheet(64, 200);
    s.AllowInsideHoles = holes;
    s.TimeLimitSeconds = 600;
    const TNestResult r = Improve(parts, s, 300);
    EXPECT_EQ(r.Placements.size(), parts.size()) << holes;
    EXPECT_NO_THROW(ValidateNestResult(parts, r)) << holes;
    if (holes) {
      EXPECT_LT(UsedHeight(r), 31.5);  // every square inside a frame
    }
  }
}

// The placement runs alone, on a clock that runs Factor times as fast as the real one, as
// it would on a machine Factor times slower.
TNestJobOptions ScheduleOnClock(double Factor) {
  TNestJobOptions options;
  options.Improve = false;
  const auto start = std::chrono::steady_clock::now();
  options.Clock = [start, Factor] {
    return Factor * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  return options;
}

// Budgets count work, so a machine three times slower (its clock runs three times as fast
// for the same work) makes the same layout as long as the job ends before its time limit.
// With a degree's rotation step every part's detail search runs into its budget.
TEST(Determinism, ASlowerMachineMakesTheSameLayout) {
  std::vector<TNestPart> parts;
  for (int i = 0; i < 8; ++i) parts.push_back(PartOf({testing::Star(24, 4 + i % 3, 9, 9, 9)}));
  TNestSettings s = testing::SmallSheet(80, 80);
  s.RotationStep = 1;
  s.TimeLimitSeconds = 100;
  const TNestResult a = CalculateNest(parts, s, ScheduleOnClock(1), nullptr, nullptr, nullptr);
  const TNestResult b = CalculateNest(parts, s, ScheduleOnClock(3), nullptr, nullptr, nullptr);
  ASSERT_LT(b.ElapsedSeconds, s.TimeLimitSeconds);
  EXPECT_EQ(a.Placements.size(), parts.size());
  EXPECT_TRUE(SameLayout(a, b));
}

// A layout whose parts stayed out because the runs' budgets ran out says so, even when the
// job's own clock never reached the time limit.
TEST(Determinism, TimeLimitReachedWhenTheChosenRunRanOutOfBudget) {
  std::vector<TNestPart> parts;
  for (int i = 0; i < 300; ++i) parts.push_back(PartOf({testing::Star(24, 3 + i % 3, 6, 6, 6)}));
  TNestSettings s = testing::SmallSheet(250, 250);
  s.RotationStep = 1;
  s.TimeLimitSeconds = 1;
  const TNestResult r = CalculateNest(parts, s, ScheduleOnClock(0.01), nullptr, nullptr, nullptr);
  ASSERT_LT(r.ElapsedSeconds, s.TimeLimitSeconds);
  ASSERT_FALSE(r.Unplaced.empty());
  EXPECT_TRUE(r.TimeLimitReached);
}

}  // namespace
}  // namespace lumar

// The improvement phase's order of layouts and the greedy pass's score of positions.

#include "nesting/internal/uNestRanking.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumar {
namespace {

TEST(StripOrder, MorePlacementsThenAShorterStripThenANarrowerOneBeyondTheTolerance) {
  const TStripMeasure best{5, 100, 50};
  struct Case {
    const char* name;
    TStripMeasure candidate;
    bool better;
  };
  // The offsets straddle a tolerance of 1e-9: a difference of 2e-9 decides, while 0.5e-9 counts as
  // a tie and passes the choice to the next criterion. So a strip 0.5e-9 longer still wins when it
  // is 2e-9 narrower. An identical candidate is not better, which keeps the order strict.
  const std::vector<Case> cases = {
      {"one more placement, longer and wider", {6, 180, 90}, true},
      {"one fewer placement, shorter and narrower", {4, 10, 10}, false},
      {"shorter by more than 1e-9, wider", {5, 100 - 2e-9, 90}, true},
      {"longer by more than 1e-9, narrower", {5, 100 + 2e-9, 10}, false},
      {"shorter within 1e-9, wider", {5, 100 - 0.5e-9, 50 + 2e-9}, false},
      {"longer within 1e-9, narrower by more than 1e-9", {5, 100 + 0.5e-9, 50 - 2e-9}, true},
      {"as long, narrower within 1e-9", {5, 100, 50 - 0.5e-9}, false},
      {"the same", {5, 100, 50}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BetterStripLayout(c.candidate, best), c.better) << c.name;
}

TEST(PositionScore, UsedHeightThenUsedWidthThenBottomThenLeftSide) {
  // The part is 10 × 10 on a sheet 100 wide whose used material reaches (40, 30).
  const auto at = [](double x, double y) { return PositionScore(40, 30, 100, TBoundsD{x, y, x + 10, y + 10, true}); };
  struct Case {
    const char* name;
    double lower;
    double higher;
  };
  // In the first case the part at (90, 0) keeps the height at 30 although it widens the used area
  // from 40 to 100, while the one at (0, 21) tops out at 31. In the second, (30, 20) ends exactly
  // at (40, 30) and (31, 0) reaches 41.
  const std::vector<Case> cases = {
      {"below the used height at the far right beats 1 mm above it at the left", at(90, 0), at(0, 21)},
      {"within the used width, higher up beats 1 mm beyond it", at(30, 20), at(31, 0)},
      {"within the used bounds, lower beats further left", at(30, 0), at(0, 1)},
      {"within the used bounds at one height, further left wins", at(0, 5), at(1, 5)},
  };
  // The lower score is the better position, and a tie fails.
  for (const Case& c : cases) EXPECT_LT(c.lower, c.higher) << c.name;
}

}  // namespace
}  // namespace lumar

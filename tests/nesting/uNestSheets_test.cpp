// Jobs on several sheets: the placement runs open sheets as the parts need them, the audit
// checks each sheet on its own, the layouts are ranked as a production job wants, and the
// improvement phase shortens the last sheet.

#include "nesting/uNestSheets.h"

#include <gtest/gtest.h>

#include "nesting/NestFixtures.h"
#include "nesting/uNestAudit.h"
#include "nesting/uNestCopies.h"
#include "nesting/uNestEngine.h"
#include "nesting/internal/uNestRanking.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;
using testing::SmallSheet;

// Copies of a W × H plate.
std::vector<TNestPart> Plates(double W, double H, std::int32_t Copies) {
  // ExpandCopies gives one entry per copy, so the indexes and counts in a nest's result refer to
  // this expanded list, not to the single part built here.
  std::vector<TNestPart> parts = {PartOf({Box(W, H)})};
  parts[0].Copies = Copies;
  return ExpandCopies(parts);
}

TNestSettings Sheets(std::int32_t Limit) {
  // The limit is a ceiling on the sheets a run may open, not the number it must use.
  TNestSettings settings = SmallSheet(100, 100);
  settings.SheetLimit = Limit;
  return settings;
}

TEST(NestSheets, PartsThatFitNowhereOpenTheNextSheetUpToTheLimit) {
  // The last case shows that a high limit is not used up: six plates take six sheets although many
  // more are allowed.
  struct {
    std::int32_t Limit;
    std::size_t Placed;
    std::int32_t SheetsUsed;
  } const cases[] = {{1, 1, 1}, {4, 4, 4}, {kMaxSheets, 6, 6}};
  // One 60 × 60 plate fits on a 100 × 100 sheet.
  const std::vector<TNestPart> parts = Plates(60, 60, 6);
  for (const auto& c : cases) {
    const TNestResult result = CalculateNest(parts, Sheets(c.Limit), {}, {}, {});
    EXPECT_EQ(result.Placements.size(), c.Placed) << c.Limit;
    EXPECT_EQ(result.Unplaced.size(), 6 - c.Placed) << c.Limit;
    EXPECT_EQ(SheetsUsed(result), c.SheetsUsed) << c.Limit;
    // One plate covers 3600 of 10,000 mm², which is 36% on each used sheet. The total is taken
    // over the used sheets only, so four plates on four sheets give 14,400 of 40,000, again 36%.
    for (std::int32_t k = 0; k < c.SheetsUsed; ++k) EXPECT_NEAR(SheetUsagePercent(result, k), 36, 1e-9);
    EXPECT_NEAR(result.UsagePercent, 36, 1e-9);
  }
}

TEST(NestSheets, APartLargerThanTheSheetStaysOutAloneAndOpensNoSheet) {
  std::vector<TNestPart> parts = {PartOf({Box(30, 30)}), PartOf({Box(120, 10)}), PartOf({Box(45, 45)})};
  parts[0].Copies = 9;
  parts[2].Copies = 3;
  // The copies expand in part order: 0 to 8 are the 30 mm squares, 9 is the 120 mm strip and 10 to
  // 12 are the 45 mm squares.
  const std::vector<TNestPart> job = ExpandCopies(parts);
  const TNestResult result = CalculateNest(job, Sheets(kMaxSheets), {}, {}, {});
  ASSERT_EQ(result.Unplaced, (std::vector<std::int32_t>{9}));
  EXPECT_TRUE(LargerThanSheet(job[9], result.Settings));
  EXPECT_FALSE(LargerThanSheet(job[10], result.Settings));
  // 9 · 900 + 3 · 2025 = 14,175 mm² need two sheets of 10,000, and get them.
  EXPECT_EQ(SheetsUsed(result), 2);
  const std::vector<double> areas = SheetAreas(result);
  EXPECT_NEAR(areas[0] + areas[1], 14175, 1e-6);
  EXPECT_NO_THROW(ValidateNestResult(job, result));
}

TEST(NestSheets, TheAuditChecksEachSheetOnItsOwn) {
  const std::vector<TNestPart> parts = Plates(60, 60, 2);
  TNestResult result = CalculateNest(parts, Sheets(2), {}, {}, {});
  ASSERT_EQ(result.Placements.size(), 2u);
  // The rest of the test moves the second placement between sheets, so it has to start on the
  // second one, whose index is 1.
  ASSERT_EQ(result.Placements[1].Sheet, 1);
  // Both at the same place, on two sheets: sound; on one sheet: an overlap.
  TNestResult same_place = result;
  // Translation, geometry and angle describe one position together and are copied together. The
  // part index can stay, because both parts are copies of the same plate.
  same_place.Placements[1].Translation = same_place.Placements[0].Translation;
  same_place.Placements[1].Geometry = same_place.Placements[0].Geometry;
  same_place.Placements[1].Angle = same_place.Placements[0].Angle;
  EXPECT_NO_THROW(ValidateNestResult(parts, same_place));
  same_place.Placements[1].Sheet = 0;
  EXPECT_THROW(ValidateNestResult(parts, same_place), EGeometryError);
  TNestResult past = result;
  // Sheets count from 0, so a limit of two allows 0 and 1, and 2 is the first index past it.
  past.Placements[1].Sheet = 2;
  EXPECT_THROW(ValidateNestResult(parts, past), EGeometryError);
}

// A layout of boxes: (sheet, y, height) each, 10 mm wide, on 100 × 100 sheets.
TNestResult Boxes(const std::vector<std::array<double, 3>>& Items, std::int32_t Total) {
  // The boxes keep their default part index and translation, so these layouts carry just what the
  // ranking needs: sheet, geometry and settings.
  TNestResult layout;
  layout.Settings = Sheets(kMaxSheets);
  layout.TotalCount = Total;
  for (const auto& [sheet, y, height] : Items) {
    TNestPlacement p;
    // The sheet travels in the same array of doubles as the lengths and has to be turned back into
    // an index.
    p.Sheet = static_cast<std::int32_t>(sheet);
    p.Geometry = PartOf({Box(10, height, 0, y)}).Geometry;
    layout.Placements.push_back(p);
  }
  return layout;
}

TEST(NestSheets, LayoutsRankByPlacedThenSheetsThenTheLastLengthThenTheEarlierSheets) {
  // The first two cases make a later rule favour the worse layout: more parts win with three
  // sheets against one, and fewer sheets win with a last length of 100 against 5. In the last case
  // sheets and last length tie, and 900 mm² on the first sheet beats 500.
  struct {
    const char* Why;
    TNestResult Better, Worse;
  } const cases[] = {
      {"more placed", Boxes({{0, 0, 10}, {1, 0, 90}, {2, 0, 90}}, 3), Boxes({{0, 0, 10}, {0, 20, 10}}, 3)},
      {"fewer sheets", Boxes({{0, 0, 10}, {0, 20, 80}}, 2), Boxes({{0, 0, 10}, {1, 0, 5}}, 2)},
      {"shorter last sheet", Boxes({{0, 0, 90}, {1, 0, 10}}, 2), Boxes({{0, 0, 10}, {1, 0, 20}}, 2)},
      {"fuller first sheet", Boxes({{0, 0, 50}, {0, 50, 40}, {1, 0, 10}}, 3),
       Boxes({{0, 0, 50}, {1, 0, 10}, {1, 0, 10}}, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(BetterSheetLayout(c.Better, c.Worse)) << c.Why;
    EXPECT_FALSE(BetterSheetLayout(c.Worse, c.Better)) << c.Why;
    // The order is strict: a layout is not better than itself, so equal layouts never replace each
    // other.
    EXPECT_FALSE(BetterSheetLayout(c.Better, c.Better)) << c.Why;
  }
}

TEST(NestSheets, TheImprovementEmptiesTheLastSheetOrShortensItAndRepeatsWithTheSameSeed) {
  std::vector<TNestPart> parts = {PartOf({Box(30, 20)}), PartOf({Box(20, 14)})};
  // 14 · 600 + 9 · 280 = 10,920 mm² is more than one sheet of 10,000, so the placement has a
  // second sheet to empty or shorten.
  parts[0].Copies = 14;
  parts[1].Copies = 9;
  const std::vector<TNestPart> job = ExpandCopies(parts);
  TNestSettings settings = Sheets(kMaxSheets);
  settings.TimeLimitSeconds = 20;
  TNestJobOptions options;
  options.Improve = false;
  const TNestResult placed = CalculateNest(job, settings, options, {}, {}, {});
  options.Improve = true;
  // A fixed seed, a cap on the iterations and a single thread keep timing out of the search, which
  // the exact comparison with a second run depends on.
  options.Seed = 5;
  options.IterationLimit = 400;
  options.Threads = 1;
  std::vector<std::pair<std::int32_t, std::int32_t>> sheets_seen;
  options.OnImproveStatus = [&](const TNestImproveStatus& Status) {
    EXPECT_EQ(Status.Total, 23);
    EXPECT_EQ(Status.Placed, 23);
    sheets_seen.emplace_back(Status.Sheet, Status.Sheets);
  };
  std::int32_t better_layouts = 0;
  options.OnBetterLayout = [&](const TNestResult& Better) {
    ++better_layouts;
    EXPECT_EQ(Better.Placements.size(), 23u);
    EXPECT_NO_THROW(ValidateNestResult(job, Better));
  };
  const TNestResult improved = CalculateNest(job, settings, options, {}, {}, {});
  ASSERT_EQ(improved.Placements.size(), 23u);
  ASSERT_GT(SheetsUsed(placed), 1);
  EXPECT_LE(SheetsUsed(improved), SheetsUsed(placed));
  // Asked this way round, the check also accepts an improvement that found nothing better.
  EXPECT_FALSE(BetterSheetLayout(placed, improved));
  // The last lengths compare only at an equal number of sheets; with one sheet fewer, the new last
  // sheet may well be longer.
  if (SheetsUsed(improved) == SheetsUsed(placed)) {
    EXPECT_LE(SheetUsedLength(improved, SheetsUsed(improved) - 1),
              SheetUsedLength(placed, SheetsUsed(placed) - 1) + 1e-9);
  }
  // Without these two checks the test would also pass if the improvement had been skipped.
  EXPECT_NE(improved.Improvement.Stop, isNotRun);
  EXPECT_GT(improved.Improvement.Iterations, 0);
  for (const auto& [sheet, sheets] : sheets_seen) {
    // The status counts its sheets from 1, while a placement's sheet counts from 0.
    EXPECT_GE(sheet, 1);
    EXPECT_LE(sheet, sheets);
  }
  EXPECT_NO_THROW(ValidateNestResult(job, improved));

  // The second run needs no callbacks; left in place, they would go on adding to this run's
  // records.
  options.OnImproveStatus = {};
  options.OnBetterLayout = {};
  const TNestResult again = CalculateNest(job, settings, options, {}, {}, {});
  ASSERT_EQ(again.Placements.size(), improved.Placements.size());
  for (std::size_t i = 0; i < again.Placements.size(); ++i) {
    EXPECT_EQ(again.Placements[i].PartIndex, improved.Placements[i].PartIndex);
    EXPECT_EQ(again.Placements[i].Sheet, improved.Placements[i].Sheet);
    // Compared without a tolerance: the same seed must give the same numbers to the last bit.
    EXPECT_EQ(again.Placements[i].Translation.X, improved.Placements[i].Translation.X);
    EXPECT_EQ(again.Placements[i].Translation.Y, improved.Placements[i].Translation.Y);
  }
}

TEST(NestSheets, TheLimitIsOneToAThousand) {
  for (const std::int32_t limit : {0, -1, kMaxSheets + 1}) EXPECT_THROW(ValidateNestSettings(Sheets(limit)), EGeometryError);
  EXPECT_NO_THROW(ValidateNestSettings(Sheets(kMaxSheets)));
}

}  // namespace
}  // namespace lumar

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <utility>

#include "geometry/uClipper.h"
#include "nesting/NestFixtures.h"
#include "nesting/uNestEngine.h"
#include "nesting/internal/uNestPass.h"
#include "nesting/internal/uNestRanking.h"

namespace lumar {
namespace {

using testing::Box;
using testing::ErrorOf;
using testing::PartOf;

TNestResult Nest(const std::vector<TNestPart>& parts, const TNestSettings& s, const TNestCancel& cancel = nullptr,
                 const TNestPhaseProgress& phases = nullptr) {
  return CalculateNest(parts, s, cancel, nullptr, phases);
}

TEST(NestDriver, EmptyJobRunsOnlyTheFastPass) {
  std::vector<TNestPhase> phases;
  const TNestResult r = Nest({}, DefaultNestSettings(), nullptr, [&](TNestPhase p) { phases.push_back(p); });
  EXPECT_EQ(r.TotalCount, 0);
  EXPECT_TRUE(r.Placements.empty());
  EXPECT_TRUE(r.Unplaced.empty());
  EXPECT_EQ(phases, (std::vector<TNestPhase>{npFastPlacement, npValidation}));
}

TEST(NestDriver, TenRectanglesWithRealClearance) {
  TNestSettings s = testing::SmallSheet(100, 60);
  s.Clearance = 2;
  s.BorderGap = 2;
  s.TimeLimitSeconds = 20;
  const std::vector<TNestPart> parts(10, PartOf({Box(20, 10)}));
  const TNestResult r = Nest(parts, s);
  EXPECT_EQ(r.Placements.size(), 10u);
  EXPECT_TRUE(r.Unplaced.empty());
  EXPECT_NEAR(r.UsagePercent, 33.333333333333336, 1e-8);
  EXPECT_NO_THROW(ValidateNestResult(parts, r));
  EXPECT_EQ(parts[0].Geometry.Contours[0].Polygon.Points[0].X, 0);
  EXPECT_EQ(r.Settings.TimeLimitSeconds, 20);
}

TEST(NestDriver, RotationDecidesFitAndHeight) {
  TNestSettings s = testing::SmallSheet(8, 16);
  s.BorderGap = 1;
  TNestResult r = Nest({PartOf({Box(12, 4)})}, s);
  ASSERT_EQ(r.Placements.size(), 1u);
  EXPECT_NEAR(r.Placements[0].Angle, 90, 1e-8);
  s.RotationStep = 360;
  s.TimeLimitSeconds = 1;
  r = Nest({PartOf({Box(12, 4)})}, s);
  EXPECT_TRUE(r.Placements.empty());
  EXPECT_EQ(r.Unplaced, std::vector<std::int32_t>{0});

  s = testing::SmallSheet(100, 100);
  s.BorderGap = 1;
  r = Nest({PartOf({Box(4, 12)})}, s);
  ASSERT_EQ(r.Placements.size(), 1u);
  EXPECT_NEAR(r.Placements[0].Angle, 90, 1e-7);  // a lower strip wins although 0° fits
}

TEST(NestDriver, CancellationAndInvalidInput) {
  const std::vector<TNestPart> parts(2, PartOf({Box(3, 3)}));
  const TNestSettings s = testing::SmallSheet(30, 30);
  EXPECT_EQ(ErrorOf<ENestCancelled>([&] { Nest(parts, s, [] { return true; }); }), "Nesting iptal edildi.");
  // The first true answer, at the ninth poll, ends the job there: inside the fast run, before
  // its layout reaches the audit.
  int polls = 0;
  std::vector<TNestPhase> phases;
  EXPECT_EQ(ErrorOf<ENestCancelled>([&] {
              Nest(parts, s, [&] { return ++polls > 8; }, [&](TNestPhase p) { phases.push_back(p); });
            }),
            "Nesting iptal edildi.");
  EXPECT_EQ(polls, 9);
  EXPECT_EQ(phases, std::vector<TNestPhase>{npFastPlacement});
  TNestSettings bad = s;
  bad.Clearance = -1;
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { Nest(parts, bad); }), "Parça/kenar boşluğu levha için geçersiz.");
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { Nest({TNestPart{}}, s); }), "Boş parça yerleştirilemez.");
  TNestPart broken = parts[0];
  broken.Geometry.Contours[0].Polygon.Points[1] = broken.Geometry.Contours[0].Polygon.Points[0];
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { Nest({broken}, s); }), "Sıfır uzunluklu kenar: 0.");
}

// Standard output captured, with the job-test lines on and the given decimal separator.
class CaptureStdout {
 public:
  explicit CaptureStdout(const std::string& separator = ".") : FOld(std::cout.rdbuf(FBuffer.rdbuf())) {
    EngineOptions().JobTestLines = true;
    EngineOptions().DecimalSeparator = separator;
  }
  ~CaptureStdout() {
    std::cout.rdbuf(FOld);
    EngineOptions().JobTestLines = false;
    EngineOptions().DecimalSeparator = ".";
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(FBuffer.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::ostringstream FBuffer;
  std::streambuf* FOld;
};

TEST(NestDriver, JobTestLinesOnePerRunWithThreeDecimalsInTheUsersFormat) {
  {
    CaptureStdout capture;
    Nest({PartOf({Box(3, 3)})}, testing::SmallSheet(30, 30));
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Search 1: 1/1; seconds [0-9]+\\.[0-9]{3}\r"))) << lines[0];
  }
  {
    // A part that never fits keeps the schedule going through every run.
    CaptureStdout capture(",");
    TNestSettings s = testing::SmallSheet(30, 30);
    s.TimeLimitSeconds = 3;
    Nest({PartOf({Box(3, 3)}), PartOf({Box(40, 40)})}, s);
    const auto lines = capture.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Search 1: 1/2; seconds [0-9]+,[0-9]{3}\r"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Search 2: 1/2; seconds [0-9]+,[0-9]{3}\r"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("NFP templates: 2; pairs: [0-9]+\r"))) << lines[2];
  }
}

// A layout of 10 × 10 squares with the given lower-left corners, at the given usage.
TNestResult SquaresAt(const std::vector<TPointD>& corners, double usage) {
  TNestResult r;
  for (const TPointD& c : corners) {
    TNestPlacement p;
    p.Geometry = BuildRegion({Box(10, 10, c.X, c.Y)});
    r.Placements.push_back(p);
  }
  r.UsagePercent = usage;
  return r;
}

TEST(NestDriver, BestLayoutHasMorePlacementsThenHigherUsageThenASmallerOccupiedArea) {
  const TNestResult best = SquaresAt({{0, 0}, {20, 0}}, 50);  // occupies 30 × 10
  struct Case {
    const char* name;
    TNestResult candidate;
    bool better;
  };
  const std::vector<Case> cases = {
      {"more placements, lower usage, larger area", SquaresAt({{0, 0}, {20, 0}, {0, 80}}, 10), true},
      {"fewer placements, higher usage, smaller area", SquaresAt({{0, 0}}, 90), false},
      {"usage higher by more than 1e-7, larger area", SquaresAt({{0, 0}, {0, 50}}, 50 + 2e-7), true},
      {"usage lower by more than 1e-7, smaller area", SquaresAt({{0, 0}, {10, 0}}, 50 - 2e-7), false},
      {"usage higher within 1e-7, larger area", SquaresAt({{0, 0}, {20, 5}}, 50 + 0.5e-7), false},
      {"usage lower within 1e-7, smaller area", SquaresAt({{0, 0}, {12, 0}}, 50 - 0.5e-7), true},
      {"same usage, same area", SquaresAt({{20, 0}, {0, 0}}, 50), false},
  };
  for (const Case& c : cases) EXPECT_EQ(BetterRunLayout(c.candidate, best), c.better) << c.name;
}

// Job options with a clock that stands still at `seconds`, so only the budgets, which count
// work, end runs; no improvement phase.
TNestJobOptions StoppedClock(double seconds) {
  TNestJobOptions options;
  options.Improve = false;
  options.Clock = [seconds] { return seconds; };
  return options;
}

// A run starts only while at least a second of the job's budget remains. A part larger than
// the sheet keeps the schedule going.
TEST(NestDriver, NoRunStartsWithLessThanASecondLeft) {
  const std::vector<TNestPart> parts{PartOf({Box(3, 3)}), PartOf({Box(40, 40)})};
  for (const auto& [seconds, runs] : {std::pair{1.0, 1}, std::pair{2.0, 7}}) {
    TNestSettings s = testing::SmallSheet(30, 30);
    s.TimeLimitSeconds = seconds;
    int started = 0;
    CalculateNest(parts, s, StoppedClock(0), nullptr, nullptr, [&](TNestPhase p) { started += p != npValidation; });
    EXPECT_EQ(started, runs) << seconds << " s";
  }
}

// Why parts stayed out: the job's time ran out (TimeLimitReached), a part's search ran out of
// its share (PartBudgetReached), or they fit nowhere (neither). Placing everything sets neither.
// The job's clock stands at 0 until the first run's layout goes to its audit, then at `later`.
TEST(NestDriver, ResultSaysWhetherTimeOrAPartsBudgetLeftPartsOut) {
  struct Case {
    const char* name;
    std::vector<TNestPart> parts;
    double sheet;
    double search_step;
    double later;
    bool unplaced, time_limit, part_budget;
  };
  const std::vector<Case> cases = {
      {"fits nowhere", {PartOf({Box(3, 3)}), PartOf({Box(40, 40)})}, 30, 1, 0, true, false, false},
      {"time runs out", {PartOf({Box(3, 3)}), PartOf({Box(40, 40)})}, 30, 1, 1, true, true, false},
      {"all placed as time runs out", {PartOf({Box(3, 3)})}, 30, 1, 1, false, false, false},
      // A fine grid over a full sheet: the small part's search runs out of its share.
      {"search cut short", {PartOf({Box(99, 99)}), PartOf({Box(5, 5)})}, 100, 0.1, 0, true, false, true},
  };
  for (const Case& c : cases) {
    TNestSettings s = testing::SmallSheet(c.sheet, c.sheet);
    s.SearchStep = c.search_step;
    s.TimeLimitSeconds = 1;
    double now = 0;
    TNestJobOptions options;
    options.Improve = false;
    options.Clock = [&now] { return now; };
    const TNestResult r = CalculateNest(c.parts, s, options, nullptr, nullptr, [&](TNestPhase p) {
      if (p == npValidation) now = c.later;
    });
    EXPECT_EQ(!r.Unplaced.empty(), c.unplaced) << c.name;
    EXPECT_EQ(r.TimeLimitReached, c.time_limit) << c.name;
    EXPECT_EQ(r.PartBudgetReached, c.part_budget) << c.name;
  }
}

// The fast run places larger parts first: by gross area (holes filled) when parts may go into
// holes, so a frame comes before what could fill it, and by net area otherwise.
TEST(NestPass, FastVariantOrdersByGrossAreaWithHolesAllowedAndNetAreaWithout) {
  // Net areas 116, 400 and 144; gross areas 900, 400 and 144.
  const std::vector<TNestPart> parts{PartOf({Box(30, 30), Box(28, 28, 1, 1)}), PartOf({Box(20, 20)}),
                                     PartOf({Box(12, 12)})};
  for (const bool holes : {true, false}) {
    TNestSettings s = testing::SmallSheet(60, 60);
    s.AllowInsideHoles = holes;
    const TNestResult r = CalculateNestPass(parts, s, nullptr, nullptr, TPassVariant::Fast, nullptr, 0, TNestResult{}, nullptr);
    std::vector<std::int32_t> order;
    for (const TNestPlacement& p : r.Placements) order.push_back(p.PartIndex);
    EXPECT_EQ(order, holes ? (std::vector<std::int32_t>{0, 1, 2}) : (std::vector<std::int32_t>{1, 2, 0})) << holes;
  }
}

TEST(NestPass, ProgressAndValidationPhase) {
  const TNestSettings s = testing::SmallSheet(60, 60);
  const std::vector<TNestPart> parts(4, PartOf({Box(5, 5)}));
  std::vector<std::pair<int, int>> progress;
  int validations = 0;
  CalculateNestPass(parts, s, nullptr, [&](int i, int n) { progress.emplace_back(i, n); }, TPassVariant::Fast, nullptr, 0,
                    TNestResult{},
                    [&](TNestPhase p) { validations += p == npValidation; });
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(validations, 1);
}

// A repair pass keeps the seed's placements but those its level takes off (the highest tops,
// the rightmost, the lowest bottoms: eight, or five per unplaced part) and places these and the
// unplaced parts again in its first sweep. The seed: ten 8 × 8 squares, square i in column i
// at its own row, so each level takes off a different eight.
TEST(NestPass, RepairLevelsTakeOffTheirOwnPlacements) {
  const TNestSettings s = testing::SmallSheet(100, 100);
  const std::vector<TNestPart> parts(13, PartOf({Box(8, 8)}));
  const int rows[10] = {4, 5, 0, 1, 8, 7, 2, 3, 6, 9};
  TNestResult seed;
  seed.Settings = s;
  for (int i = 0; i < 10; ++i) {
    TNestPlacement p;
    p.PartIndex = i;
    p.Translation = {1.0 + 10 * i, 1.0 + 10 * rows[i]};
    p.Geometry = TransformRegion(parts[i].Geometry, 0, p.Translation);
    p.CollisionGeometry = p.Geometry;
    seed.Placements.push_back(p);
  }
  struct Case {
    int level;
    std::vector<std::int32_t> unplaced;
    std::vector<std::int32_t> kept;  // in seed order
  };
  for (const Case& c : {Case{1, {10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{2, {10}, {2, 3}}, Case{3, {10}, {0, 1}},
                        Case{4, {10}, {4, 9}}, Case{2, {10, 11, 12}, {}}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", " << c.unplaced.size() << " unplaced");
    seed.Unplaced = c.unplaced;
    seed.TotalCount = static_cast<std::int32_t>(10 + c.unplaced.size());
    const std::vector<TNestPart> job(parts.begin(), parts.begin() + seed.TotalCount);
    int first_sweep = -1;
    const TNestResult r = CalculateNestPass(job, s, nullptr,
                                            [&](int, int n) {
                                              if (first_sweep < 0) first_sweep = n;
                                            },
                                            TPassVariant::Fast, nullptr, c.level, seed, nullptr);
    EXPECT_EQ(first_sweep, static_cast<int>(c.unplaced.size() + 10 - c.kept.size()));
    ASSERT_EQ(r.Placements.size(), job.size());
    for (std::size_t k = 0; k < c.kept.size(); ++k) {
      EXPECT_EQ(r.Placements[k].PartIndex, c.kept[k]) << k;
      EXPECT_EQ(r.Placements[k].Translation.Y, seed.Placements[c.kept[k]].Translation.Y) << k;
    }
  }
}

// Every layout of random jobs passes a check built only on polygon clipping: the placed
// parts, each grown by just under half the gap, have no common area, and stay on the sheet.
TEST(NestProperty, RandomJobsPassAnIndependentOverlapCheck) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int job = 0; job < 6; ++job) {
    TNestSettings s = testing::SmallSheet(120, 120);
    s.Clearance = 0.5 + unit(random) * 2;
    s.BorderGap = unit(random) * 3;
    s.RotationStep = job % 2 == 0 ? 90 : 45;
    s.TimeLimitSeconds = 2;
    std::vector<TNestPart> parts;
    for (int i = 0; i < 10; ++i) {
      const int spikes = 3 + int(unit(random) * 6);
      TPolygonD star;
      star.Closed = true;
      for (int k = 0; k < 2 * spikes; ++k) {
        const double r = (k % 2 ? 4 : 10) * (0.6 + unit(random) * 0.6);
        star.Points.push_back({30 + r * std::cos(M_PI * k / spikes), 30 + r * std::sin(M_PI * k / spikes)});
      }
      TNestPart part = PartOf({star});
      part.Geometry = TransformRegion(part.Geometry, 0, {-RegionBounds(part.Geometry).MinX, -RegionBounds(part.Geometry).MinY});
      parts.push_back(part);
    }
    const TNestResult r = Nest(parts, s);
    EXPECT_GE(r.Placements.size(), 6u) << "job " << job;
    std::vector<TPathsD> grown;
    for (const TNestPlacement& p : r.Placements) {
      TPathsD paths;
      for (const auto& c : p.Geometry.Contours) paths.push_back(c.Polygon.Points);
      const TBoundsD b = RegionBounds(p.Geometry);
      EXPECT_GE(b.MinX, s.BorderGap - 1e-7);
      EXPECT_GE(b.MinY, s.BorderGap - 1e-7);
      EXPECT_LE(b.MaxX, s.SheetWidth - s.BorderGap + 1e-7);
      EXPECT_LE(b.MaxY, s.SheetHeight - s.BorderGap + 1e-7);
      grown.push_back(InflatePaths(paths, s.Clearance / 2 - 1e-3, jtRound, etPolygon, 2.0, 6, 0.001));
    }
    for (std::size_t i = 0; i < grown.size(); ++i)
      for (std::size_t j = i + 1; j < grown.size(); ++j)
        EXPECT_LT(std::fabs(Area(Intersect(grown[i], grown[j], frNonZero))), 1e-9) << "job " << job << " " << i << "/" << j;
  }
}

}  // namespace
}  // namespace lumar

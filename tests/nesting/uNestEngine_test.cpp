#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "geometry/uClipper.h"
#include "nesting/NestFixtures.h"
#include "nesting/uNestEngine.h"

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
  int polls = 0;
  EXPECT_EQ(ErrorOf<ENestCancelled>([&] { Nest(parts, s, [&] { return ++polls > 8; }); }), "Nesting iptal edildi.");
  EXPECT_GT(polls, 8);
  TNestSettings bad = s;
  bad.Clearance = -1;
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { Nest(parts, bad); }), "Parça/kenar boşluğu levha için geçersiz.");
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { Nest({TNestPart{}}, s); }), "Boş parça yerleştirilemez.");
  TNestPart broken = parts[0];
  broken.Geometry.Contours[0].Polygon.Points[1] = broken.Geometry.Contours[0].Polygon.Points[0];
  EXPECT_EQ(ErrorOf<EGeometryError>([&] { Nest({broken}, s); }), "Sıfır uzunluklu kenar: 0.");
}

class CaptureStdout {
 public:
  CaptureStdout() : FOld(std::cout.rdbuf(FBuffer.rdbuf())) { EngineOptions().JobTestLines = true; }
  ~CaptureStdout() {
    std::cout.rdbuf(FOld);
    EngineOptions().JobTestLines = false;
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

TEST(NestDriver, JobTestLinesOnePerRun) {
  {
    CaptureStdout capture;
    Nest({PartOf({Box(3, 3)})}, testing::SmallSheet(30, 30));
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Search 1: 1/1; seconds ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), '\r');
  }
  {
    // A part that never fits keeps the schedule going through every run.
    CaptureStdout capture;
    TNestSettings s = testing::SmallSheet(30, 30);
    s.TimeLimitSeconds = 3;
    Nest({PartOf({Box(3, 3)}), PartOf({Box(40, 40)})}, s);
    const auto lines = capture.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("Search 2: 1/2; seconds ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("NFP templates: 2; pairs: ", 0), 0u) << lines[2];
  }
}

TEST(NestPass, VariantZeroPlacesLargestNetAreaFirst) {
  TNestSettings s = testing::SmallSheet(60, 60);
  s.AllowInsideHoles = false;
  const std::vector<TNestPart> parts{PartOf({Box(10, 1)}), PartOf({Box(30, 1)}), PartOf({Box(20, 1)})};
  const TNestResult r = CalculateNestPass(parts, s, nullptr, nullptr, 0, nullptr, 0, TNestResult{}, nullptr);
  ASSERT_EQ(r.Placements.size(), 3u);
  EXPECT_EQ(r.Placements[0].PartIndex, 1);
  EXPECT_EQ(r.Placements[1].PartIndex, 2);
  EXPECT_EQ(r.Placements[2].PartIndex, 0);
}

TEST(NestPass, ProgressAndValidationPhase) {
  const TNestSettings s = testing::SmallSheet(60, 60);
  const std::vector<TNestPart> parts(4, PartOf({Box(5, 5)}));
  std::vector<std::pair<int, int>> progress;
  int validations = 0;
  CalculateNestPass(parts, s, nullptr, [&](int i, int n) { progress.emplace_back(i, n); }, 0, nullptr, 0, TNestResult{},
                    [&](TNestPhase p) { validations += p == npValidation; });
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(validations, 1);
}

// The first sweep of a repair pass covers the seed's unplaced parts and the dropped ones.
TEST(NestPass, RepairLevelsDropTheDesignedNumberOfPlacements) {
  const TNestSettings s = testing::SmallSheet(100, 100);
  std::vector<TNestPart> parts(11, PartOf({Box(8, 8)}));
  parts.push_back(PartOf({Box(8, 8)}));
  parts.push_back(PartOf({Box(8, 8)}));
  TNestResult seed = CalculateNestPass(std::vector<TNestPart>(parts.begin(), parts.begin() + 10), s, nullptr, nullptr,
                                       0, nullptr, 0, TNestResult{}, nullptr);
  ASSERT_EQ(seed.Placements.size(), 10u);
  struct Case {
    int level;
    std::vector<std::int32_t> unplaced;
    int first_sweep;
  };
  for (const Case& c : {Case{1, {10}, 1}, Case{2, {10}, 9}, Case{3, {10}, 9}, Case{4, {10}, 9}, Case{2, {10, 11, 12}, 13}}) {
    seed.Unplaced = c.unplaced;
    seed.TotalCount = static_cast<std::int32_t>(10 + c.unplaced.size());
    const std::vector<TNestPart> job(parts.begin(), parts.begin() + seed.TotalCount);
    int first_total = -1;
    const TNestResult r = CalculateNestPass(job, s, nullptr,
                                            [&](int, int n) {
                                              if (first_total < 0) first_total = n;
                                            },
                                            0, nullptr, c.level, seed, nullptr);
    EXPECT_EQ(first_total, c.first_sweep) << "level " << c.level;
    EXPECT_EQ(r.Placements.size(), job.size()) << "level " << c.level;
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

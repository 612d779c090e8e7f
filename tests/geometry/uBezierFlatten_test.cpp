/*
 * Checks the flattening of closed chains of lines and cubics into polygons: distance from the
 * curve, vertex counts, rejected input and the vertex limit. Accuracy is measured independently of
 * the flattener, by evaluating the cubic directly and finding the nearest polygon edge. Rejections
 * are compared by message text through GeometryErrorOf.
 */
#include <gtest/gtest.h>

#include "geometry/GeometryFixtures.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"

namespace lumar {
namespace {

using testing::GeometryErrorOf;

// The arch encloses exactly 60 with the x axis and rises to 7.5 at t = 0.5. ArchChain closes it
// with a line back to the origin.
const TCurveSegment kArch{skCubic, {0, 0}, {0, 10}, {10, 10}, {10, 0}};

std::vector<TCurveSegment> ArchChain() { return {kArch, TCurveSegment{skLine, {10, 0}, {}, {}, {0, 0}}}; }

// Evaluates the cubic in Bernstein form, giving reference points that owe nothing to the
// subdivision under test.
TPointD CubicAt(const TCurveSegment& s, double t) {
  const double u = 1 - t;
  return {u * u * u * s.P0.X + 3 * u * u * t * s.P1.X + 3 * u * t * t * s.P2.X + t * t * t * s.P3.X,
          u * u * u * s.P0.Y + 3 * u * u * t * s.P1.Y + 3 * u * t * t * s.P2.Y + t * t * t * s.P3.Y};
}

double DistanceToBoundary(const TPointD& p, const TPolygonD& polygon) {
  double best = 1e300;
  // The modulo adds the closing edge from the last vertex to the first. Without it, samples near
  // that edge could measure too far away.
  for (std::size_t k = 0; k < polygon.Points.size(); ++k)
    best = std::min(best, PointSegmentDistance(p, polygon.Points[k], polygon.Points[(k + 1) % polygon.Points.size()]));
  return best;
}

TEST(FlattenClosedCurveTest, StaysWithinToleranceAndCoarsensMonotonically) {
  // Starting at the largest value lets the first tolerance pass; after that, a looser tolerance
  // may never give more vertices.
  std::size_t previous = SIZE_MAX;
  for (const double tolerance : {0.01, 0.05, 0.1, 0.25, 1.0}) {
    const TPolygonD polygon = FlattenClosedCurve(ArchChain(), tolerance);
    EXPECT_LE(polygon.Points.size(), previous) << tolerance;
    previous = polygon.Points.size();
    double worst = 0;
    for (int i = 0; i <= 2000; ++i) worst = std::max(worst, DistanceToBoundary(CubicAt(kArch, i / 2000.0), polygon));
    EXPECT_LE(worst, tolerance + 1e-7) << tolerance;
    // The chain ends where it began, but the polygon must not repeat that point.
    EXPECT_GT(PointDistance(polygon.Points.front(), polygon.Points.back()), 1e-7);
  }
  const TPolygonD fine = FlattenClosedCurve(ArchChain(), 0.05);
  EXPECT_NEAR(SignedPolygonArea(fine), -60, 1);  // the chain runs clockwise
  EXPECT_EQ(fine.Points.front().X, 0);
  EXPECT_EQ(fine.Points.front().Y, 0);
}

TEST(FlattenClosedCurveTest, LinesContributeTheirEndPointsAndFlatCubicsOneEdge) {
  const std::vector<TCurveSegment> lines{{skLine, {0, 0}, {}, {}, {10, 0}},
                                         {skLine, {10, 0}, {}, {}, {10, 5}},
                                         {skLine, {10, 5}, {}, {}, {0, 0}}};
  const TPolygonD triangle = FlattenClosedCurve(lines, 0.1);
  ASSERT_EQ(triangle.Points.size(), 3u);
  // The start and each line's end are collected, and the final (0, 0) is dropped as a repeat,
  // which leaves (10, 5) at index 2.
  EXPECT_EQ(triangle.Points[2].Y, 5);
  const std::vector<TCurveSegment> flat{{skCubic, {0, 0}, {3, 0}, {7, 0}, {10, 0}},
                                        {skLine, {10, 0}, {}, {}, {5, 5}},
                                        {skLine, {5, 5}, {}, {}, {0, 0}}};
  // The control points lie on the chord, so the cubic adds only its end: (0, 0), (10, 0), (5, 5).
  EXPECT_EQ(FlattenClosedCurve(flat, 0.01).Points.size(), 3u);
}

TEST(FlattenClosedCurveTest, RejectionsInCheckOrder) {
  auto gap = ArchChain();
  // The cubic still ends at (10, 0), but the last line now stops at (1, 0) and not at the start,
  // so the chain is open.
  gap[1].P3 = {1, 0};
  auto bad_control = ArchChain();
  // Only a control point is damaged. The joints still meet, so the connection check passes and the
  // coordinate check has to report it.
  bad_control[0].P1 = {testing::kNaN, 0};
  struct Case {
    std::vector<TCurveSegment> chain;
    double tolerance;
    const char* message;
  };
  const Case cases[] = {
      {ArchChain(), testing::kNaN, "Poligonlaştırma toleransı: sonlu bir sayı gerekiyor."},
      {ArchChain(), 0, "Poligonlaştırma toleransı pozitif olmalıdır."},
      {{}, 0.1, "Eğri boş."},
      {gap, 0.1, "Eğri açık veya segmentler birbirine bağlı değil."},
      {bad_control, 0.1, "X: sonlu bir sayı gerekiyor."},
      {ArchChain(), 1e-100, "İstenen Bézier toleransı derinlik sınırında sağlanamadı."},
  };
  for (const Case& c : cases) EXPECT_EQ(GeometryErrorOf([&] { FlattenClosedCurve(c.chain, c.tolerance); }), c.message);
}

TEST(FlattenClosedCurveTest, VertexLimitIsEnforced) {
  // A closed chain of 200,000 lines collects 200,001 vertices (the start and every end).
  const int n = 200000;
  std::vector<TCurveSegment> chain(n);
  for (int i = 0; i < n; ++i) {
    // Wrapping the index makes the last end use angle 0 again, so it equals the first start
    // exactly and not just to within sine rounding.
    const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * ((i + 1) % n) / n;
    chain[i] = {skLine, {1000 * std::cos(a0), 1000 * std::sin(a0)}, {}, {}, {1000 * std::cos(a1), 1000 * std::sin(a1)}};
  }
  EXPECT_EQ(GeometryErrorOf([&] { FlattenClosedCurve(chain, 0.1); }),
            "Poligonlaştırma köşe sınırı aşıldı; toleransı artırın.");
  // With one line fewer the chain collects 200,000 vertices, which is accepted. Dropping the
  // repeated start leaves 199,999, that is n - 1.
  chain.pop_back();
  // Removing the last line opened the chain, so the new last line is redirected to the start.
  chain.back().P3 = chain.front().P0;
  EXPECT_EQ(FlattenClosedCurve(chain, 0.1).Points.size(), std::size_t(n - 1));
}

TEST(FlattenClosedCurveTest, SelfTouchingOutlineFailsValidation) {
  const std::vector<TCurveSegment> bowtie{{skLine, {0, 0}, {}, {}, {10, 10}},
                                          {skLine, {10, 10}, {}, {}, {0, 10}},
                                          {skLine, {0, 10}, {}, {}, {10, 0}},
                                          {skLine, {10, 0}, {}, {}, {0, 0}}};
  // Edges 0 and 2 are the two diagonals, which cross at (5, 5); the message counts edges from
  // zero.
  EXPECT_EQ(GeometryErrorOf([&] { FlattenClosedCurve(bowtie, 0.1); }),
            "Kontur kendiyle kesişiyor veya temas ediyor: kenar 0 / 2.");
}

}  // namespace
}  // namespace lumar

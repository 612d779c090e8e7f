#include "formats/svg/uSvgGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace lumar::formats {
namespace {

TSvgPoint CubicAt(const TSvgCubic& C, double T) {
  const double u = 1 - T;
  const double a = u * u * u, b = 3 * u * u * T, c = 3 * u * T * T, d = T * T * T;
  return {a * C.P0.X + b * C.P1.X + c * C.P2.X + d * C.P3.X, a * C.P0.Y + b * C.P1.Y + c * C.P2.Y + d * C.P3.Y};
}

// Where each sub-path ends: the last segment's end point.
TSvgPoint EndOf(const TSvgSubpath& Path) { return Path.Segments.back().P3; }

TEST(SvgPathData, ReadsEveryCommandInBothCases) {
  struct {
    const char* Data;
    std::size_t Subpaths;
    std::size_t Segments;  // of the first sub-path
    bool Closed;
    double EndX, EndY;     // of the first sub-path
  } const cases[] = {
      {"M0 0 L10 0 L10 10 Z", 1, 3, true, 0, 0},
      {"m0 0 l10 0 l0 10 z", 1, 3, true, 0, 0},
      {"M0 0 10 0 10 10", 1, 2, false, 10, 10},     // pairs after M are linetos
      {"m5 5 10 0 0 10", 1, 2, false, 15, 15},      // relative ones after m
      {"M0 0 H10 V10 H0 Z", 1, 4, true, 0, 0},
      {"M1 1 h9 v9 h-9 z", 1, 4, true, 1, 1},
      {"M0,0L10,0,10,10z", 1, 3, true, 0, 0},
      {"M.5.5L1.5.5", 1, 1, false, 1.5, 0.5},       // numbers run together
      {"M0 0L1e1 0L1E+1 1e-0", 1, 2, false, 10, 1},
      {"M0 0 C0 5 5 10 10 10", 1, 1, false, 10, 10},
      {"M0 0 c0 5 5 10 10 10 s10 -5 10 -10", 1, 2, false, 20, 0},
      {"M0 0 Q5 10 10 0 T20 0", 1, 2, false, 20, 0},
      {"M0 0 q5 10 10 0 t10 0", 1, 2, false, 20, 0},
      {"M0 0 A5 5 0 0 1 10 0", 1, 4, false, 10, 0},  // two pieces per quarter for 1e-3
      {"M0 0 a5 5 0 0110 0", 1, 4, false, 10, 0},    // flags need no separators
      {"M0 0 L10 0 L10 10 L0 0 Z", 1, 3, true, 0, 0},  // an explicit return needs no closing line
      {"M0 0 L0 0 L10 0 L10 10 Z", 1, 3, true, 0, 0},  // zero-length lines are dropped
      {"M0 0 L10 0 L10 10 Z M20 20 L30 20 L30 30", 2, 3, true, 0, 0},
      {"M0 0 L10 0 L10 10 Z L-10 0", 2, 3, true, 0, 0},  // after Z drawing restarts at the start
      {"M0 0 Z M5 5", 0, 0, false, 0, 0},
      {"", 0, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<TSvgSubpath> paths = ParsePathData(c.Data, 1e-3);
    ASSERT_EQ(paths.size(), c.Subpaths) << c.Data;
    if (paths.empty()) continue;
    EXPECT_EQ(paths[0].Segments.size(), c.Segments) << c.Data;
    EXPECT_EQ(paths[0].Closed, c.Closed) << c.Data;
    EXPECT_NEAR(EndOf(paths[0]).X, c.EndX, 1e-12) << c.Data;
    EXPECT_NEAR(EndOf(paths[0]).Y, c.EndY, 1e-12) << c.Data;
    for (const TSvgSubpath& path : paths)
      for (std::size_t i = 1; i < path.Segments.size(); ++i) {
        EXPECT_EQ(path.Segments[i].P0.X, path.Segments[i - 1].P3.X) << c.Data;
        EXPECT_EQ(path.Segments[i].P0.Y, path.Segments[i - 1].P3.Y) << c.Data;
      }
  }
}

// A sub-path drawn back to its start without Z is closed, as browsers fill it and a cutter
// cuts it: its last point is its first (no closing segment of zero length).
TEST(SvgPathData, ClosesSubpathsDrawnBackToTheirStartWithoutZ) {
  struct {
    const char* Data;
    std::vector<bool> Closed;  // of each sub-path
    std::size_t Segments;      // of the first sub-path
  } const cases[] = {
      {"M0 0 L10 0 L10 10 L0 0", {true}, 3},
      {"M0 0 L10 0 L10 10 Z", {true}, 3},                   // with Z as before
      {"m0.1 0.1 l0.2 0 l0 0.3 l-0.2 -0.3", {true}, 3},      // 0.1 + 0.2 - 0.2 is 0.10000000000000003
      {"m1e6 1e6 l0.1 0 l0 0.1 l-0.1 -0.1", {true}, 3},      // rounding at large coordinates
      {"M0 0 H10 V10 H0 V0", {true}, 4},
      {"M0 0 C0 10 10 10 10 0 C10 -10 0 -10 0 0", {true}, 2},  // two anchors that enclose a lens
      {"M0 0 A5 5 0 0 1 10 0 A5 5 0 0 1 0 0", {true}, 8},    // a circle of two arcs
      {"M0 0 L10 0 L10 10 L0 0 M20 20 L30 20 L30 30 L20 20", {true, true}, 3},
      {"M0 0 L10 0 L10 10 L0 0 L0 0", {true}, 3},           // a repeated last point is dropped
      {"M0 0 L10 0 L10 10 L0 1e-6", {false}, 3},            // near is not the same point
      {"M0 0 L10 0 L10 10 L0 0 L5 5", {false}, 4},          // passing its start is no end there
      {"M0 0 C10 0 10 10 0 0", {true}, 1},                  // one anchor: a loop on its own point
      // Closed lines there and back, which the reader takes for the lines they are.
      {"M0 0 L10 0 L0 0", {true}, 2},
      {"M0 0 C2 0 8 0 10 0 C8 0 2 0 0 0", {true}, 2},
      {"M0 0 L10 0 L10 10", {false}, 2},
  };
  for (const auto& c : cases) {
    const std::vector<TSvgSubpath> paths = ParsePathData(c.Data, 1e-3);
    ASSERT_EQ(paths.size(), c.Closed.size()) << c.Data;
    EXPECT_EQ(paths[0].Segments.size(), c.Segments) << c.Data;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(paths[i].Closed, c.Closed[i]) << c.Data << " [" << i << "]";
      if (!paths[i].Closed) continue;
      // A closed sub-path ends exactly where it started.
      EXPECT_EQ(EndOf(paths[i]).X, paths[i].Segments.front().P0.X) << c.Data;
      EXPECT_EQ(EndOf(paths[i]).Y, paths[i].Segments.front().P0.Y) << c.Data;
    }
  }
}

TEST(SvgPathData, StraightPiecesKeepTheirHandlesOnTheEnds) {
  const TSvgCubic line = ParsePathData("M1 2 L5 7", 1e-3)[0].Segments[0];
  EXPECT_EQ(line.P1.X, 1);
  EXPECT_EQ(line.P1.Y, 2);
  EXPECT_EQ(line.P2.X, 5);
  EXPECT_EQ(line.P2.Y, 7);
}

TEST(SvgPathData, ReflectsControlPointsOnlyAfterTheSameKindOfCurve) {
  // S after C mirrors C's second handle; S after L starts with its handle on the point.
  const auto after_curve = ParsePathData("M0 0 C0 5 5 10 10 10 S20 5 20 0", 1e-3)[0].Segments[1];
  EXPECT_DOUBLE_EQ(after_curve.P1.X, 15);
  EXPECT_DOUBLE_EQ(after_curve.P1.Y, 10);
  const auto after_line = ParsePathData("M0 0 L10 10 S20 5 20 0", 1e-3)[0].Segments[1];
  EXPECT_DOUBLE_EQ(after_line.P1.X, 10);
  EXPECT_DOUBLE_EQ(after_line.P1.Y, 10);
  // T after Q mirrors Q's control point; T after C is a straight piece.
  const auto smooth = ParsePathData("M0 0 Q5 10 10 0 T20 0", 1e-3)[0].Segments[1];
  EXPECT_DOUBLE_EQ(CubicAt(smooth, 0.5).Y, -5);  // control (15, -10): the middle is halfway
  const auto flat = ParsePathData("M0 0 C0 5 5 10 10 10 T20 10", 1e-3)[0].Segments[1];
  EXPECT_DOUBLE_EQ(CubicAt(flat, 0.5).Y, 10);
}

TEST(SvgPathData, RaisesQuadraticsToTheSameCurve) {
  const TSvgPoint p0{1, 2}, q{7, 11}, p2{13, -3};
  const TSvgCubic cubic = ParsePathData("M1 2 Q7 11 13 -3", 1e-3)[0].Segments[0];
  for (double t = 0; t <= 1.0; t += 0.125) {
    const double u = 1 - t;
    const double x = u * u * p0.X + 2 * u * t * q.X + t * t * p2.X;
    const double y = u * u * p0.Y + 2 * u * t * q.Y + t * t * p2.Y;
    EXPECT_NEAR(CubicAt(cubic, t).X, x, 1e-12);
    EXPECT_NEAR(CubicAt(cubic, t).Y, y, 1e-12);
  }
}

// Largest distance of the cubics from the ellipse (centre, radii, turn), sampled densely;
// each sample is mapped onto the unit circle, where the radial error is exact for a circle
// and bounded by the larger radius for an ellipse.
double ArcDeviation(const std::vector<TSvgCubic>& Segments, double Cx, double Cy, double Rx, double Ry,
                    double Degrees) {
  const double phi = Degrees * std::numbers::pi / 180;
  double worst = 0;
  for (const TSvgCubic& segment : Segments) {
    for (int k = 0; k <= 64; ++k) {
      const TSvgPoint p = CubicAt(segment, k / 64.0);
      const double dx = p.X - Cx, dy = p.Y - Cy;
      const double x = (std::cos(phi) * dx + std::sin(phi) * dy) / Rx;
      const double y = (-std::sin(phi) * dx + std::cos(phi) * dy) / Ry;
      worst = std::max(worst, std::abs(std::hypot(x, y) - 1) * std::max(Rx, Ry));
    }
  }
  return worst;
}

TEST(SvgPathData, TurnsArcsIntoCubicsWithinTheTolerance) {
  struct {
    double Radius;
    double Tolerance;
  } const cases[] = {{1, 1e-3}, {50, 1e-3}, {1000, 1e-3}, {1e5, 1e-3}, {200, 1e-6}};
  for (const auto& c : cases) {
    // A half circle from (0, 0) to (2r, 0), centre (r, 0).
    const std::string data = "M0 0 A" + std::to_string(c.Radius) + " " + std::to_string(c.Radius) + " 0 0 1 " +
                             std::to_string(2 * c.Radius) + " 0";
    const auto segments = ParsePathData(data, c.Tolerance)[0].Segments;
    EXPECT_LE(ArcDeviation(segments, c.Radius, 0, c.Radius, c.Radius, 0), c.Tolerance) << c.Radius;
    EXPECT_EQ(segments.back().P3.X, 2 * c.Radius);
  }
}

TEST(SvgPathData, PicksTheArcTheFlagsName) {
  // Arcs cut from known turned ellipses: the flags that describe the cut must give cubics on
  // that ellipse that pass through the cut's middle, not one of the three other arcs.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> centre(-100, 100), radius(5, 80), unit(0, 1);
  for (int i = 0; i < 300; ++i) {
    const double cx = centre(random), cy = centre(random), rx = radius(random), ry = radius(random);
    const double degrees = 360 * unit(random), phi = degrees * std::numbers::pi / 180;
    const double start = 2 * std::numbers::pi * unit(random);
    const double sweep = (0.3 + (2 * std::numbers::pi - 0.6) * unit(random)) * (i % 2 ? 1 : -1);
    auto on_ellipse = [&](double Angle) {
      const double x = rx * std::cos(Angle), y = ry * std::sin(Angle);
      return TSvgPoint{cx + std::cos(phi) * x - std::sin(phi) * y, cy + std::sin(phi) * x + std::cos(phi) * y};
    };
    const TSvgPoint from = on_ellipse(start), to = on_ellipse(start + sweep), middle = on_ellipse(start + sweep / 2);
    char data[256];
    std::snprintf(data, sizeof data, "M%.17g %.17g A%.17g %.17g %.17g %d %d %.17g %.17g", from.X, from.Y, rx, ry, degrees,
                  std::abs(sweep) > std::numbers::pi ? 1 : 0, sweep > 0 ? 1 : 0, to.X, to.Y);
    const std::vector<TSvgSubpath> paths = ParsePathData(data, 1e-3);
    ASSERT_EQ(paths.size(), 1u) << data;
    const auto& segments = paths[0].Segments;
    EXPECT_LE(ArcDeviation(segments, cx, cy, rx, ry, degrees), 1e-3 + 1e-9) << data;
    double nearest = 1e300;
    for (const TSvgCubic& s : segments)
      for (int k = 0; k <= 64; ++k) {
        const TSvgPoint p = CubicAt(s, k / 64.0);
        nearest = std::min(nearest, std::hypot(p.X - middle.X, p.Y - middle.Y));
      }
    EXPECT_LT(nearest, 2.5) << data;
    EXPECT_EQ(segments.back().P3.X, to.X) << data;
    EXPECT_EQ(segments.back().P3.Y, to.Y) << data;
  }
}

TEST(SvgPathData, TreatsZeroRadiusArcsAsLinesAndEqualEndsAsNothing) {
  const auto line = ParsePathData("M0 0 A0 5 0 0 1 10 0", 1e-3)[0].Segments;
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].P1.X, 0);
  EXPECT_TRUE(ParsePathData("M3 3 A5 5 0 0 1 3 3", 1e-3).empty());
  // Radii too small for the chord grow until the arc fits: a half circle through both ends.
  const auto grown = ParsePathData("M0 0 A1 1 0 0 1 10 0", 1e-3)[0].Segments;
  EXPECT_LE(ArcDeviation(grown, 5, 0, 5, 5, 0), 1e-3);
}

TEST(SvgPathData, RefusesMalformedDataNamingThePlace) {
  struct {
    const char* Data;
    const char* Where;
  } const cases[] = {
      {"L10 10", "1. karakterde"},            // no moveto first
      {"M10", "4. karakterde"},               // a lone coordinate
      {"M0 0 L10 10 X", "13. karakterde"},    // unknown command
      {"M0 0 A5 5 0 2 1 10 0", "13. karakterde"},  // a flag must be 0 or 1
      {"M0 0 L1e 1", "8. karakterde"},        // an exponent without digits
      {"M0 0 Z 5 5", "8. karakterde"},        // Z takes no numbers
      {"M0 0 L--1 0", "7. karakterde"},
  };
  for (const auto& c : cases) {
    try {
      ParsePathData(c.Data, 1e-3);
      ADD_FAILURE() << "no error for " << c.Data;
    } catch (const ESvgError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Where), std::string::npos) << c.Data << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("geçersiz yol verisi"), std::string::npos);
    }
  }
}

TEST(SvgTransform, ComposesTheListLeftToRight) {
  struct {
    const char* Text;
    TSvgPoint In, Out;
  } const cases[] = {
      {"", {3, 4}, {3, 4}},
      {"translate(10)", {3, 4}, {13, 4}},
      {"translate(10, -2)", {3, 4}, {13, 2}},
      {"scale(2)", {3, 4}, {6, 8}},
      {"scale(2 3)", {3, 4}, {6, 12}},
      {"rotate(90)", {1, 0}, {0, 1}},
      {"rotate(90 10 10)", {10, 0}, {20, 10}},
      {"skewX(45)", {0, 1}, {1, 1}},
      {"skewY(45)", {1, 0}, {1, 1}},
      {"matrix(1 2 3 4 5 6)", {1, 1}, {9, 12}},
      // The rightmost transform applies first.
      {"translate(10 0) scale(2)", {1, 1}, {12, 2}},
      {"scale(2),translate(10 0)", {1, 1}, {22, 2}},
      {"  translate( 1 , 1 )  rotate(180)  ", {1, 0}, {0, 1}},
  };
  for (const auto& c : cases) {
    const TSvgPoint out = ParseTransformList(c.Text).Apply(c.In);
    EXPECT_NEAR(out.X, c.Out.X, 1e-12) << c.Text;
    EXPECT_NEAR(out.Y, c.Out.Y, 1e-12) << c.Text;
  }
}

TEST(SvgTransform, RefusesMalformedLists) {
  for (const char* text : {"rotate(", "scale()", "translate(1 2 3)", "matrix(1 2 3)", "spin(3)", "translate 1 2",
                           "rotate(1 2)", "scale(1)x", "scale(nan)"}) {
    EXPECT_THROW(ParseTransformList(text), ESvgError) << text;
  }
}

TEST(SvgTransform, InvertsAndMeasuresStretch) {
  const TSvgMatrix m = ParseTransformList("translate(5 7) rotate(30) scale(3 0.5)");
  const TSvgPoint back = m.Inverse().Apply(m.Apply({2, -9}));
  EXPECT_NEAR(back.X, 2, 1e-12);
  EXPECT_NEAR(back.Y, -9, 1e-12);
  EXPECT_NEAR(m.Stretch(), 3, 1e-12);
  EXPECT_THROW(ParseTransformList("scale(0 1)").Inverse(), ESvgError);
}

TEST(SvgLength, ConvertsUnitsToUserUnits) {
  struct {
    const char* Text;
    double UserUnits;
  } const cases[] = {
      {"12", 12}, {"12px", 12}, {"72pt", 96}, {"6pc", 96}, {"25.4mm", 96}, {"2.54cm", 96}, {"1in", 96},
      {"2em", 32}, {"2ex", 16}, {"50%", 40}, {" 3 ", 3}, {"-1.5e1", -15},
  };
  for (const auto& c : cases) EXPECT_NEAR(ParseLength(c.Text, 80, "width"), c.UserUnits, 1e-12) << c.Text;
  for (const char* text : {"", "mm", "12 mm", "12furlong", "1..2"}) EXPECT_THROW(ParseLength(text, 80, "x"), ESvgError) << text;
}

TEST(SvgShapes, RoundedRectanglesAndEllipsesStayOnTheirCurves) {
  const TSvgSubpath rounded = RectanglePath(0, 0, 100, 50, 10, 5, 1e-4);
  EXPECT_TRUE(rounded.Closed);
  EXPECT_EQ(rounded.Segments.back().P3.X, rounded.Segments.front().P0.X);
  EXPECT_EQ(rounded.Segments.back().P3.Y, rounded.Segments.front().P0.Y);
  const TSvgSubpath ellipse = EllipsePath(10, 20, 30, 15, 1e-4);
  EXPECT_LE(ArcDeviation(ellipse.Segments, 10, 20, 30, 15, 0), 1e-4);
  EXPECT_EQ(ellipse.Segments.back().P3.X, 40);
  // Radii larger than half the sides are clamped: a 20 x 10 rectangle with rx 50 is a stadium.
  const TSvgSubpath stadium = RectanglePath(0, 0, 20, 10, 50, 50, 1e-4);
  for (const TSvgCubic& s : stadium.Segments) {
    EXPECT_GE(s.P0.X, -1e-12);
    EXPECT_LE(s.P0.X, 20 + 1e-12);
  }
}

}  // namespace
}  // namespace lumar::formats

#include <gtest/gtest.h>

#include <random>

#include "nesting/NestFixtures.h"
#include "nesting/internal/uNestOverlap.h"
#include "nesting/internal/uNestSeparation.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;

TNestSettings Sheet() {
  TNestSettings s = testing::SmallSheet(60, 60);
  s.RotationStep = 90;
  return s;
}

constexpr double kGap = 1.02001;

TEST(OverlapMeasure, PositiveForEveryCollisionAndLargerForDeeperOnes) {
  const std::vector<TNestPart> parts{PartOf({Box(10, 10)}), PartOf({testing::Star(16, 3, 6, 6, 6)})};
  const TNestShapes shapes(parts, Sheet(), nullptr);
  const auto shape = [&](int part) {
    return TOverlapShape{&shapes.Poles(part, 0), shapes.HullArea(part), shapes.Diameter(part)};
  };
  double previous = std::numeric_limits<double>::infinity();
  for (const double dx : {0.0, 2.0, 5.0, 9.0, 10.5}) {
    const double overlap = OverlapMeasure(shape(0), {0, 0}, shape(1), {dx, 0}, kGap);
    EXPECT_GT(overlap, 0) << dx;
    EXPECT_LT(overlap, previous) << dx;
    previous = overlap;
    EXPECT_NEAR(OverlapMeasure(shape(1), {dx, 0}, shape(0), {0, 0}, kGap), overlap, 1e-5 * overlap);
    // A limit above the measure changes nothing; one below it ends the sum.
    EXPECT_EQ(OverlapMeasure(shape(0), {0, 0}, shape(1), {dx, 0}, kGap, 2 * overlap), overlap) << dx;
    EXPECT_EQ(OverlapMeasure(shape(0), {0, 0}, shape(1), {dx, 0}, kGap, overlap / 4),
              std::numeric_limits<double>::infinity())
        << dx;
  }
  EXPECT_GT(OverlapMeasure(shape(0), {0, 0}, shape(1), {9, 0}, 3), OverlapMeasure(shape(0), {0, 0}, shape(1), {9, 0}, 1));
}

TEST(PairWeights, CollidingPairsGrowTheOthersDecayBackToOne) {
  TPairWeights weights;
  EXPECT_EQ(weights.Weight(3, 1), 1);
  weights.Update({{1, 3, 4.0}, {2, 5, 1.0}});
  EXPECT_NEAR(weights.Weight(3, 1), 2.0, 1e-12);  // the largest overlap grows most
  EXPECT_NEAR(weights.Weight(2, 5), 1.4, 1e-12);  // a quarter of it: 1.2 + 0.8 / 4
  weights.Update({{1, 3, 1.0}});
  EXPECT_NEAR(weights.Weight(1, 3), 4.0, 1e-12);
  EXPECT_NEAR(weights.Weight(2, 5), 1.4 * 0.95, 1e-12);
  for (int round = 0; round < 40; ++round) weights.Update({});
  EXPECT_EQ(weights.Size(), 0u);
  EXPECT_EQ(weights.Weight(1, 3), 1);
}

struct SeparationFixture {
  std::vector<TNestPart> parts{PartOf({Box(10, 6)}), PartOf({testing::kLShape}),
                               PartOf({Box(14, 14), Box(8, 8, 3, 3)}), PartOf({testing::Star(12, 2, 5, 5, 5)})};
  TNestSettings settings = Sheet();
  TNestShapes shapes{parts, settings, nullptr};
  TStrip strip{0.01, 59.99, 0.01, 40};
  std::vector<std::int32_t> items;
  std::vector<TPose> poses;

  explicit SeparationFixture(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 16; ++i) {
      const std::int32_t part = i % 4;
      const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 4);
      const TNestShape& shape = shapes.Shape(part, rotation);
      items.push_back(part);
      poses.push_back(TPose{rotation, ClampToStrip(shape, {unit(random) * 60, unit(random) * 40}, strip)});
    }
  }
};

// The search skips the exact test for pairs whose largest poles overlap: such pairs must
// always collide.
TEST(OverlapMeasure, OverlappingPolesMeanTheShapesCollide) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(0, 1);
  SeparationFixture f(random);
  int overlapping = 0;
  for (int q = 0; q < 2000; ++q) {
    const auto a = static_cast<std::int32_t>(unit(random) * 4);
    const auto b = static_cast<std::int32_t>(unit(random) * 4);
    const auto ra = static_cast<std::int32_t>(unit(random) * 4);
    const auto rb = static_cast<std::int32_t>(unit(random) * 4);
    const TPointD ta{unit(random) * 20, unit(random) * 20};
    const TPointD tb{unit(random) * 20, unit(random) * 20};
    if (!PolesOverlap(f.shapes.Poles(a, ra), f.shapes.Poles(b, rb), static_cast<float>(tb.X - ta.X),
                      static_cast<float>(tb.Y - ta.Y)))
      continue;
    ++overlapping;
    EXPECT_TRUE(ShapesCollide(f.shapes.Shape(a, ra), ta, f.shapes.Shape(b, rb), tb, 0)) << q;
  }
  EXPECT_GT(overlapping, 100);
}

// A part in a frame's hole lies inside the frame, and so does one across its edge with its
// middle in the material; one beside it, or across its edge with its middle outside, does not.
TEST(Separation, ItemsInsideAreThoseWhoseMiddleLiesInTheOutline) {
  const std::vector<TNestPart> parts{PartOf({Box(30, 30), Box(24, 24, 3, 3)}), PartOf({Box(8, 8)})};
  const TNestSettings settings = Sheet();
  const TNestShapes shapes(parts, settings, nullptr);
  // Squares: in the hole, beside the frame, overlapping the frame's edge with its middle in
  // the material, and with its middle outside.
  const std::vector<TPose> poses{TPose{0, {0, 0}}, TPose{0, {10, 10}}, TPose{0, {40, 0}}, TPose{0, {-2, 12}},
                                 TPose{0, {27, 12}}};
  TSeparation state(shapes, settings, kGap, {0, 1, 1, 1, 1}, poses);
  EXPECT_EQ(state.ItemsInside(0), (std::vector<std::int32_t>{1, 3}));
  EXPECT_TRUE(state.ItemsInside(2).empty());
}

// The collisions kept up to date move by move are those a fresh build finds, value for value.
TEST(Separation, IncrementalCollisionsEqualARebuild) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  SeparationFixture f(random);
  TSeparation state(f.shapes, f.settings, kGap, f.items, f.poses);
  EXPECT_GT(state.CollidingPairs(), 0);
  for (int step = 0; step < 300; ++step) {
    const auto id = static_cast<std::int32_t>(unit(random) * state.Count());
    const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 4);
    state.SetPose(id, TPose{rotation, ClampToStrip(f.shapes.Shape(f.items[id], rotation),
                                                   {unit(random) * 60, unit(random) * 40}, f.strip)});
  }
  const TSeparation fresh(f.shapes, f.settings, kGap, f.items, state.Poses());
  const auto a = state.Collisions();
  const auto b = fresh.Collisions();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].A, b[i].A);
    EXPECT_EQ(a[i].B, b[i].B);
    EXPECT_EQ(a[i].Overlap, b[i].Overlap);
  }
  EXPECT_EQ(state.Loss(), fresh.Loss());
}

// Evaluating a pose is what the item's weighted overlap would be after moving there; the
// bound only ends the sum early.
TEST(Separation, EvaluationIsTheWeightedOverlapAtThePose) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  SeparationFixture f(random);
  TSeparation state(f.shapes, f.settings, kGap, f.items, f.poses);
  TPairWeights weights;
  weights.Update(state.Collisions());
  for (int q = 0; q < 100; ++q) {
    const auto id = static_cast<std::int32_t>(unit(random) * state.Count());
    const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 4);
    const TPose pose{rotation, ClampToStrip(f.shapes.Shape(f.items[id], rotation),
                                            {unit(random) * 60, unit(random) * 40}, f.strip)};
    const double value = state.Evaluate(id, pose, weights, std::numeric_limits<double>::infinity());
    TSeparation moved = state;
    moved.SetPose(id, pose);
    double expected = 0;
    for (const auto& c : moved.Collisions())
      if (c.A == id || c.B == id) expected += weights.Weight(c.A, c.B) * c.Overlap;
    EXPECT_NEAR(value, expected, 1e-9 * (1 + expected)) << q;
    if (expected > 0) {
      EXPECT_GT(state.Evaluate(id, pose, weights, expected / 4), expected / 4);
    }
  }
}

TEST(Separation, MovesNeverWorsenAnItemAndKeepItInTheStrip) {
  std::mt19937 random(3);
  SeparationFixture f(random);
  TSeparation state(f.shapes, f.settings, kGap, f.items, f.poses);
  TPairWeights weights;
  TNestRandom search(9);
  std::vector<TItemMove> log;
  int moved = 0;
  for (std::int32_t id = 0; id < state.Count(); ++id) {
    if (!state.Colliding(id)) continue;
    const double before = state.Evaluate(id, state.PoseOf(id), weights, std::numeric_limits<double>::infinity());
    moved += state.MoveItem(id, search, weights, f.strip, log);
    EXPECT_LE(state.Evaluate(id, state.PoseOf(id), weights, std::numeric_limits<double>::infinity()), before);
  }
  EXPECT_GT(moved, 0);
  EXPECT_EQ(log.size(), static_cast<std::size_t>(moved));
  for (std::int32_t id = 0; id < state.Count(); ++id) {
    const TBoundsD& b = state.Layout().Item(id).Bounds;
    // Within rounding: the translation is the strip's edge less the shape's bounds.
    EXPECT_GE(b.MinX, f.strip.MinX - 1e-12);
    EXPECT_LE(b.MaxX, f.strip.MaxX + 1e-12);
    EXPECT_GE(b.MinY, f.strip.MinY - 1e-12);
    EXPECT_LE(b.MaxY, f.strip.Top + 1e-12);
  }
}

}  // namespace
}  // namespace lumar

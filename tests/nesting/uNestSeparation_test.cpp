/*
 * Checks how overlapping items are measured, weighted and moved apart. Shapes are built from parts
 * and settings, and a pose joins a rotation index to a translation. The separation state turns
 * items and poses into a list of colliding pairs with overlaps; the weights are updated from that
 * list and in turn scale the overlaps when a pose is evaluated or an item moved. Random layouts
 * use fixed seeds, and results are held against a plain model, a fresh build or a sum worked out
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>

#include "nesting/NestFixtures.h"
#include "nesting/internal/uNestOverlap.h"
#include "nesting/internal/uNestSeparation.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;

// A step of 90 gives four rotation indexes, which is why the tests below draw rotations from 0 to
// 3.
TNestSettings Sheet() {
  TNestSettings s = testing::SmallSheet(60, 60);
  s.RotationStep = 90;
  return s;
}

// The distance items must keep: settled squares end up this far apart.
constexpr double kGap = 1.02001;

TEST(OverlapMeasure, PositiveForEveryCollisionAndLargerForDeeperOnes) {
  const std::vector<TNestPart> parts{PartOf({Box(10, 10)}), PartOf({testing::Star(16, 3, 6, 6, 6)})};
  const TNestShapes shapes(parts, Sheet(), nullptr);
  // The result points at poles held by the shapes, so it must not outlive them.
  const auto shape = [&](int part) {
    return TOverlapShape{&shapes.Poles(part, 0), shapes.HullArea(part), shapes.Diameter(part)};
  };
  double previous = std::numeric_limits<double>::infinity();
  // The last offset exceeds the box's width of 10 by 0.5, which is less than the gap, so the
  // measure must still be above zero there.
  for (const double dx : {0.0, 2.0, 5.0, 9.0, 10.5}) {
    const double overlap = OverlapMeasure(shape(0), {0, 0}, shape(1), {dx, 0}, kGap);
    EXPECT_GT(overlap, 0) << dx;
    EXPECT_LT(overlap, previous) << dx;
    previous = overlap;
    // Swapping the shapes may round differently, so symmetry is asked for only to a relative 1e-5.
    EXPECT_NEAR(OverlapMeasure(shape(1), {dx, 0}, shape(0), {0, 0}, kGap), overlap, 1e-5 * overlap);
    // A limit above the measure changes nothing; one below it ends the sum.
    EXPECT_EQ(OverlapMeasure(shape(0), {0, 0}, shape(1), {dx, 0}, kGap, 2 * overlap), overlap) << dx;
    // Infinity instead of a partial sum keeps a caller from taking an unfinished measure for a
    // real one.
    EXPECT_EQ(OverlapMeasure(shape(0), {0, 0}, shape(1), {dx, 0}, kGap, overlap / 4),
              std::numeric_limits<double>::infinity())
        << dx;
  }
  // At the same poses a wider gap means a deeper violation.
  EXPECT_GT(OverlapMeasure(shape(0), {0, 0}, shape(1), {9, 0}, 3), OverlapMeasure(shape(0), {0, 0}, shape(1), {9, 0}, 1));
}

TEST(PairWeights, CollidingPairsGrowTheOthersDecayBackToOne) {
  TPairWeights weights;
  // A pair without an entry weighs 1, and the order of the two ids does not matter.
  EXPECT_EQ(weights.Weight(3, 1), 1);
  weights.Update({{1, 3, 4.0}, {2, 5, 1.0}});
  EXPECT_NEAR(weights.Weight(3, 1), 2.0, 1e-12);  // the largest overlap grows most
  EXPECT_NEAR(weights.Weight(2, 5), 1.4, 1e-12);  // a quarter of it: 1.2 + 0.8 / 4
  weights.Update({{1, 3, 1.0}});
  // The only collision is also the largest, so its weight doubles again from 2 to 4, whatever its
  // overlap.
  EXPECT_NEAR(weights.Weight(1, 3), 4.0, 1e-12);
  EXPECT_NEAR(weights.Weight(2, 5), 1.4 * 0.95, 1e-12);
  // Forty decays would take 4 down to about 0.51; a weight that reaches 1 is dropped on the way,
  // so the table ends up empty.
  for (int round = 0; round < 40; ++round) weights.Update({});
  EXPECT_EQ(weights.Size(), 0u);
  EXPECT_EQ(weights.Weight(1, 3), 1);
}

// Against a plain map following the same rule, over hundreds of pairs (the table grows and
// drops entries many times) and item ids up to the largest.
TEST(PairWeights, ManyPairsFollowTheRuleOfAPlainMap) {
  std::mt19937 random(29);
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (int i = 0; i < 400; ++i) {
    const auto a = static_cast<std::int32_t>(random() % 1000);
    // One pair in fifty gets an id close to the largest 32-bit value, to exercise the table's keys
    // at the end of their range.
    const auto b = i % 50 == 0 ? std::numeric_limits<std::int32_t>::max() - i : static_cast<std::int32_t>(random() % 1000);
    if (a != b) pairs.emplace_back(a, b);
  }
  std::map<std::pair<std::int32_t, std::int32_t>, double> model;
  const auto ordered = [](std::int32_t a, std::int32_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  TPairWeights weights;
  for (int round = 0; round < 120; ++round) {
    std::vector<TPairWeights::TCollision> collisions;
    // Many pairs at first, then fewer, so weights pile up and then decay away.
    const std::size_t active = round < 60 ? pairs.size() / 2 : 5;
    for (std::size_t k = 0; k < active; ++k) {
      const auto& pair = pairs[(random() % pairs.size())];
      // A pair may be drawn twice, or in the other order. It may appear only once in a round, or
      // its weight would grow twice.
      if (std::any_of(collisions.begin(), collisions.end(), [&](const TPairWeights::TCollision& c) {
            return ordered(c.A, c.B) == ordered(pair.first, pair.second);
          }))
        continue;
      collisions.push_back({pair.first, pair.second, 1.0 + static_cast<double>(random() % 100)});
    }
    weights.Update(collisions);
    double largest = 0;
    for (const auto& c : collisions) largest = std::max(largest, c.Overlap);
    for (const auto& c : collisions) {
      double& w = model.try_emplace(ordered(c.A, c.B), 1.0).first->second;
      // The division cancels the decay below, which runs over colliding pairs too, so the net
      // growth lies between 1.2 and 2. The weights are compared for exact equality, so the order
      // of these operations matters.
      w = w * (1.2 + (2.0 - 1.2) * (c.Overlap / largest)) / 0.95;
    }
    for (auto it = model.begin(); it != model.end();) {
      it->second *= 0.95;
      // An entry at 1 or below says no more than a missing one, so it is erased and the sizes stay
      // comparable.
      it = it->second <= 1 ? model.erase(it) : std::next(it);
    }
    ASSERT_EQ(weights.Size(), model.size()) << round;
    for (const auto& [pair, weight] : model) {
      ASSERT_EQ(weights.Weight(pair.first, pair.second), weight) << round;
      ASSERT_EQ(weights.Weight(pair.second, pair.first), weight) << round;
    }
    for (const auto& pair : pairs) {
      // Pairs that were dropped or never collided must read as 1, even after other entries have
      // left the table.
      if (!model.count(ordered(pair.first, pair.second))) {
        ASSERT_EQ(weights.Weight(pair.first, pair.second), 1) << round;
      }
    }
  }
  weights.Clear();
  EXPECT_EQ(weights.Size(), 0u);
  EXPECT_EQ(weights.Weight(pairs[0].first, pairs[0].second), 1);
}

// Sixteen items, four of each part, at random poses in a strip. The shapes are built from the
// parts and settings, so those two members have to be declared before them.
struct SeparationFixture {
  std::vector<TNestPart> parts{PartOf({Box(10, 6)}), PartOf({testing::kLShape}),
                               PartOf({Box(14, 14), Box(8, 8, 3, 3)}), PartOf({testing::Star(12, 2, 5, 5, 5)})};
  TNestSettings settings = Sheet();
  TNestShapes shapes{parts, settings, nullptr};
  // Left, right, bottom and top edge.
  TStrip strip{0.01, 59.99, 0.01, 40};
  std::vector<std::int32_t> items;
  std::vector<TPose> poses;

  explicit SeparationFixture(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 16; ++i) {
      const std::int32_t part = i % 4;
      // The draw stays below 1, so truncation gives an index from 0 to 3.
      const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 4);
      const TNestShape& shape = shapes.Shape(part, rotation);
      items.push_back(part);
      // The position is clamped with the bounds of the rotation already chosen, so the item starts
      // inside the strip.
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
    // Only the offset between the two shapes matters, so the second is passed relative to the
    // first.
    if (!PolesOverlap(f.shapes.Poles(a, ra), f.shapes.Poles(b, rb), static_cast<float>(tb.X - ta.X),
                      static_cast<float>(tb.Y - ta.Y)))
      continue;
    ++overlapping;
    // A gap of 0 is the strictest case: the shapes must really meet, not just come too close.
    EXPECT_TRUE(ShapesCollide(f.shapes.Shape(a, ra), ta, f.shapes.Shape(b, rb), tb, 0)) << q;
  }
  // Guards against a pass in which hardly any pair reached the check.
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
  // The squares' middles are at (14, 14), (44, 4), (2, 16) and (31, 16). The first lies in the
  // hole, which counts as inside, and the third in the frame's 3 wide material; the others are
  // beyond the outline, which ends at 30.
  EXPECT_EQ(state.ItemsInside(0), (std::vector<std::int32_t>{1, 3}));
  EXPECT_TRUE(state.ItemsInside(2).empty());
}

// The collisions kept up to date move by move are those a fresh build finds, value for value.
TEST(Separation, IncrementalCollisionsEqualARebuild) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  SeparationFixture f(random);
  TSeparation state(f.shapes, f.settings, kGap, f.items, f.poses);
  // Without collisions at the start the comparison would prove little.
  EXPECT_GT(state.CollidingPairs(), 0);
  for (int step = 0; step < 300; ++step) {
    const auto id = static_cast<std::int32_t>(unit(random) * state.Count());
    const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 4);
    state.SetPose(id, TPose{rotation, ClampToStrip(f.shapes.Shape(f.items[id], rotation),
                                                   {unit(random) * 60, unit(random) * 40}, f.strip)});
  }
  // Built from the final poses alone, so an error left behind by any of the 300 moves shows up as
  // a difference.
  const TSeparation fresh(f.shapes, f.settings, kGap, f.items, state.Poses());
  const auto a = state.Collisions();
  const auto b = fresh.Collisions();
  ASSERT_EQ(a.size(), b.size());
  // The lists must agree in order as well as in value, so the overlaps are compared without a
  // tolerance.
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
  // Updating from the present collisions lifts some weights above 1, so an evaluation that ignored
  // them would fail.
  weights.Update(state.Collisions());
  for (int q = 0; q < 100; ++q) {
    const auto id = static_cast<std::int32_t>(unit(random) * state.Count());
    const std::int32_t rotation = static_cast<std::int32_t>(unit(random) * 4);
    const TPose pose{rotation, ClampToStrip(f.shapes.Shape(f.items[id], rotation),
                                            {unit(random) * 60, unit(random) * 40}, f.strip)};
    const double value = state.Evaluate(id, pose, weights, std::numeric_limits<double>::infinity());
    // The move is made on a copy, so the queries all start from the same layout.
    TSeparation moved = state;
    moved.SetPose(id, pose);
    double expected = 0;
    for (const auto& c : moved.Collisions())
      if (c.A == id || c.B == id) expected += weights.Weight(c.A, c.B) * c.Overlap;
    // The two sums may add their terms in a different order, hence the relative tolerance.
    EXPECT_NEAR(value, expected, 1e-9 * (1 + expected)) << q;
    if (expected > 0) {
      // Once the bound is passed the value need not be the full sum, but it must still be above
      // the bound for the caller to reject the pose.
      EXPECT_GT(state.Evaluate(id, pose, weights, expected / 4), expected / 4);
    }
  }
}

TEST(Separation, MovesNeverWorsenAnItemAndKeepItInTheStrip) {
  std::mt19937 random(3);
  SeparationFixture f(random);
  TSeparation state(f.shapes, f.settings, kGap, f.items, f.poses);
  // Left empty, so each pair weighs 1 and the values compared are plain overlaps.
  TPairWeights weights;
  TNestRandom search(9);
  std::vector<TItemMove> log;
  int moved = 0;
  for (std::int32_t id = 0; id < state.Count(); ++id) {
    if (!state.Colliding(id)) continue;
    // Taken just before the move, because earlier moves have already changed the overlaps of this
    // item.
    const double before = state.Evaluate(id, state.PoseOf(id), weights, std::numeric_limits<double>::infinity());
    moved += state.MoveItem(id, search, weights, f.strip, log);
    EXPECT_LE(state.Evaluate(id, state.PoseOf(id), weights, std::numeric_limits<double>::infinity()), before);
  }
  EXPECT_GT(moved, 0);
  // Each successful move leaves exactly one log entry, and a failed one leaves none.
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

// Squares left apart settle into the strip's corner, each stopping where the next one blocks
// it; a layout with collisions is left alone.
TEST(Separation, SettlingClosesTheSlackAndKeepsTheLayoutFree) {
  const std::vector<TNestPart> parts{PartOf({Box(10, 10)})};
  const TNestSettings settings = Sheet();
  const TNestShapes shapes(parts, settings, nullptr);
  const TStrip strip{0, 60, 0, 60};
  TSeparation state(shapes, settings, kGap, {0, 0, 0},
                    {TPose{0, {5, 3}}, TPose{0, {5, 17}}, TPose{0, {22, 30}}});
  ASSERT_TRUE(state.Feasible());
  EXPECT_TRUE(state.Settle(strip));
  EXPECT_TRUE(state.Feasible());
  // The first square reaches the corner, the second rests at 10 + 1.02001 = 11.02001 above it, and
  // the third drops to the bottom and stops the same distance to the right.
  const struct {
    double X, Y;
  } expected[] = {{0, 0}, {0, 10 + kGap}, {10 + kGap, 0}};
  for (std::int32_t id = 0; id < 3; ++id) {
    const TBoundsD& b = state.Layout().Item(id).Bounds;
    EXPECT_NEAR(b.MinX, expected[id].X, 2e-4) << id;
    EXPECT_NEAR(b.MinY, expected[id].Y, 2e-4) << id;
  }
  // A settled layout has no slack left, so a second call reports that nothing moved.
  EXPECT_FALSE(state.Settle(strip));

  // The squares cover 5 to 15 and 8 to 18 on both axes, so they overlap, and settling must return
  // false with the poses untouched.
  TSeparation colliding(shapes, settings, kGap, {0, 0}, {TPose{0, {5, 5}}, TPose{0, {8, 8}}});
  EXPECT_FALSE(colliding.Settle(strip));
  EXPECT_EQ(colliding.PoseOf(0).Translation.X, 5);
  EXPECT_EQ(colliding.PoseOf(1).Translation.Y, 8);
}

}  // namespace
}  // namespace lumar

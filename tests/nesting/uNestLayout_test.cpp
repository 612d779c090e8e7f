#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nesting/NestFixtures.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestSeparation.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;

const std::vector<TNestPart>& Parts() {
  static const std::vector<TNestPart> parts{PartOf({Box(10, 6)}), PartOf({testing::kLShape}),
                                            PartOf({Box(14, 14), Box(8, 8, 3, 3)}),
                                            PartOf({testing::Star(12, 2, 5, 5, 5)})};
  return parts;
}

TNestSettings Settings() {
  TNestSettings s = testing::SmallSheet(60, 60);
  s.RotationStep = 90;
  return s;
}

TPointD RandomPoint(std::mt19937& random) {
  std::uniform_real_distribution<double> coordinate(0, 50);
  return TPointD{coordinate(random), coordinate(random)};
}

std::int32_t RandomRotation(std::mt19937& random) { return std::uniform_int_distribution<int>(0, 3)(random); }

// Every item's part, pose and placedness, and what the layout answers about them: the
// placements, the used extents and the collision test at many query poses.
void ExpectSameLayout(TNestLayout& actual, TNestLayout& expected, const TNestShapes& shapes, const char* what) {
  ASSERT_EQ(actual.Count(), expected.Count()) << what;
  for (std::int32_t id = 0; id < actual.Count(); ++id) {
    const TLayoutItem& a = actual.Item(id);
    const TLayoutItem& e = expected.Item(id);
    EXPECT_EQ(a.Part, e.Part) << what << ", item " << id;
    EXPECT_EQ(a.Rotation, e.Rotation) << what << ", item " << id;
    EXPECT_EQ(a.Translation.X, e.Translation.X) << what << ", item " << id;
    EXPECT_EQ(a.Translation.Y, e.Translation.Y) << what << ", item " << id;
    EXPECT_EQ(a.Placed, e.Placed) << what << ", item " << id;
  }
  EXPECT_EQ(actual.Placements().size(), expected.Placements().size()) << what;
  EXPECT_EQ(actual.UsedWidth(), expected.UsedWidth()) << what;
  EXPECT_EQ(actual.UsedHeight(), expected.UsedHeight()) << what;
  EXPECT_EQ(actual.IndexMismatch(), "") << what;
  std::mt19937 random(3);
  for (int q = 0; q < 200; ++q) {
    const std::int32_t part = q % 4;
    const TNestShape& shape = shapes.Shape(part, RandomRotation(random));
    const TPointD t = RandomPoint(random);
    EXPECT_EQ(actual.Collides(shape, t, 0.5), expected.Collides(shape, t, 0.5)) << what << ", query " << q;
  }
}

// The layout a fresh build of the snapshot's placed items gives, removed items taken off again.
TNestLayout Rebuilt(const TNestShapes& shapes, const TLayoutSnapshot& snapshot) {
  TNestLayout layout(shapes, 60, 60);
  for (const TLayoutItem& item : snapshot.Items) layout.Add(item.Part, item.Rotation, item.Translation);
  for (std::int32_t id = 0; id < layout.Count(); ++id)
    if (!snapshot.Items[id].Placed) layout.Remove(id);
  return layout;
}

TEST(NestLayout, RemovedItemsAreSeenByNothingUntilMovedBack) {
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  TNestLayout layout(shapes, 60, 60);
  layout.Add(0, 0, TPointD{0, 0});
  layout.Add(2, 0, TPointD{30, 40});  // reaches 44 high and wide
  layout.Remove(1);
  EXPECT_EQ(layout.Count(), 2);
  EXPECT_FALSE(layout.Item(1).Placed);
  EXPECT_EQ(layout.Placements().size(), 1u);
  EXPECT_EQ(layout.UsedHeight(), 6);
  EXPECT_EQ(layout.UsedWidth(), 10);
  EXPECT_FALSE(layout.Collides(shapes.Shape(0, 0), TPointD{32, 42}, 0));
  EXPECT_TRUE(layout.Collides(shapes.Shape(0, 0), TPointD{2, 2}, 0));
  int near = 0;
  layout.AnyNear(TBoundsD{0, 0, 60, 60, true}, 0, [&](std::int32_t) { return ++near, false; });
  EXPECT_EQ(near, 1);
  EXPECT_EQ(layout.IndexMismatch(), "");

  layout.Move(1, 0, TPointD{30, 40});
  EXPECT_TRUE(layout.Item(1).Placed);
  EXPECT_EQ(layout.UsedHeight(), 54);
  EXPECT_TRUE(layout.Collides(shapes.Shape(0, 0), TPointD{32, 42}, 0));
  EXPECT_EQ(layout.IndexMismatch(), "");
}

// Whatever happened since, Restore gives the layout a fresh build of the snapshot gives, and
// changes only the items that differ from it.
TEST(NestLayout, RestoreEqualsARebuildOfTheSnapshot) {
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  struct TCase {
    const char* Name;
    int Moved;    // items moved after the snapshot
    int Removed;  // items taken off after it
    int Added;    // items added after it (negative: the snapshot has that many more)
  };
  const TCase cases[] = {
      {"nothing changed", 0, 0, 0},
      {"one item moved", 1, 0, 0},
      {"many moved, some several times", 25, 0, 0},
      {"items taken off", 3, 4, 0},
      {"items added since", 5, 1, 3},
      {"items the snapshot holds but the layout lacks", 2, 0, -4},
  };
  for (const TCase& c : cases) {
    std::mt19937 random(19);
    TNestLayout layout(shapes, 60, 60);
    for (int i = 0; i < 12; ++i) layout.Add(i % 4, RandomRotation(random), RandomPoint(random));
    layout.Remove(5);  // the snapshot has an item off the sheet too
    TLayoutSnapshot snapshot;
    if (c.Added < 0) {
      TNestLayout larger = layout;
      for (int i = 0; i < -c.Added; ++i) larger.Add(i % 4, RandomRotation(random), RandomPoint(random));
      larger.Snapshot(snapshot);
    } else {
      layout.Snapshot(snapshot);
    }
    std::vector<std::int32_t> touched;
    for (int i = 0; i < c.Moved; ++i) {
      const auto id = static_cast<std::int32_t>((i * 7) % 12);
      layout.Move(id, RandomRotation(random), RandomPoint(random));
      touched.push_back(id);
    }
    for (int i = 0; i < c.Removed; ++i) {
      layout.Remove(2 * i + 1);
      touched.push_back(2 * i + 1);
    }
    for (int i = 0; i < c.Added; ++i) layout.Add(i % 4, RandomRotation(random), RandomPoint(random));

    std::vector<std::int32_t> changed;
    layout.Restore(snapshot, &changed);
    EXPECT_EQ(layout.SnapshotMismatch(snapshot), "") << c.Name;
    TNestLayout rebuilt = Rebuilt(shapes, snapshot);
    ExpectSameLayout(layout, rebuilt, shapes, c.Name);
    // Only what differed was touched (an item moved off and back onto its own pose counts).
    for (const std::int32_t id : changed) {
      const bool was_touched = std::find(touched.begin(), touched.end(), id) != touched.end();
      EXPECT_TRUE(was_touched || id >= 12) << c.Name << ": item " << id << " changed";
    }
    if (c.Moved == 0 && c.Removed == 0 && c.Added == 0) {
      EXPECT_TRUE(changed.empty()) << c.Name;
    }
  }
}

// A reader that remembers Count and Revision takes the layout for only grown exactly when
// nothing but additions happened: Remove and Restore count as changes like Move does.
TEST(NestLayout, RevisionTellsRemovesAndRestoresFromAdditions) {
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  TNestLayout layout(shapes, 60, 60);
  for (int i = 0; i < 5; ++i) layout.Add(i % 4, 0, TPointD{10.0 * i, 5});
  const auto only_grown = [&](std::int32_t count, std::uint64_t revision) {
    return layout.Count() >= count && layout.Revision() - revision == static_cast<std::uint64_t>(layout.Count() - count);
  };
  const TLayoutSnapshot five = layout.Snapshot();
  std::int32_t count = layout.Count();
  std::uint64_t revision = layout.Revision();
  layout.Remove(2);
  EXPECT_FALSE(only_grown(count, revision)) << "remove";

  layout.Restore(five);
  count = layout.Count();
  revision = layout.Revision();
  TNestLayout grown = layout;
  grown.Add(1, 0, TPointD{40, 40});
  grown.Add(2, 0, TPointD{20, 40});
  layout.Restore(grown.Snapshot());
  EXPECT_TRUE(only_grown(count, revision)) << "restore that only adds";

  count = layout.Count();
  revision = layout.Revision();
  layout.Restore(five);
  EXPECT_FALSE(only_grown(count, revision)) << "restore that drops";
  count = layout.Count();
  revision = layout.Revision();
  TNestLayout moved = layout;
  moved.Move(0, 1, TPointD{30, 30});
  layout.Restore(moved.Snapshot());
  EXPECT_FALSE(only_grown(count, revision)) << "restore that moves";
}

// The collision tracker after a restore holds the collisions a fresh build of the snapshot
// finds, value for value, whatever moved, left or came in between.
TEST(Separation, RestoreEqualsAFreshBuildOfTheSnapshot) {
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  std::mt19937 random(23);
  std::vector<std::int32_t> items;
  std::vector<TPose> poses;
  for (int i = 0; i < 16; ++i) {
    items.push_back(i % 4);
    poses.push_back(TPose{RandomRotation(random), RandomPoint(random)});
  }
  TSeparation state(shapes, Settings(), 1.02, items, poses);
  const TLayoutSnapshot snapshot = state.Layout().Snapshot();
  ASSERT_GT(state.CollidingPairs(), 0);
  for (int step = 0; step < 40; ++step) state.SetPose(step % 16, TPose{RandomRotation(random), RandomPoint(random)});
  state.AddItem(1, TPose{0, RandomPoint(random)});
  state.Restore(snapshot);

  const TSeparation fresh(shapes, Settings(), 1.02, items, poses);
  const auto a = state.Collisions();
  const auto b = fresh.Collisions();
  ASSERT_EQ(state.Count(), fresh.Count());
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].A, b[i].A);
    EXPECT_EQ(a[i].B, b[i].B);
    EXPECT_EQ(a[i].Overlap, b[i].Overlap);
  }
  for (std::int32_t id = 0; id < state.Count(); ++id) EXPECT_EQ(state.ContactsMismatch(id), "") << id;

  // From a snapshot, the same layout as from its parts and poses.
  const TSeparation from_snapshot(shapes, Settings(), 1.02, snapshot);
  EXPECT_EQ(from_snapshot.Loss(), fresh.Loss());
  EXPECT_EQ(from_snapshot.CollidingPairs(), fresh.CollidingPairs());
}

}  // namespace
}  // namespace lumar

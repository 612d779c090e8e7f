/*
 * Checks the self-checks of the layout, the contact cache and the collision tracking, which
 * compare state kept up to date step by step with the same state computed afresh. Each check
 * returns an empty text on agreement and otherwise one that names the difference. The tests first
 * show that sound structures agree, then damage one piece of private state through the access
 * structs and look for a fragment of the expected text. The last test covers builds with the
 * checks switched on, where the next change to a damaged structure ends the program.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/GeometryFixtures.h"
#include "nesting/NestFixtures.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestDebugChecks.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestSeparation.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {

// Reaches into the layout and the contact cache to break what they keep up to date.
struct TNestLayoutTestAccess {
  // A change made through this reference bypasses the layout's own Add and Move, so the grid alone
  // changes and the items keep their bounds.
  static nest_detail::TPlacedGrid& Grid(TNestLayout& Layout) { return Layout.FGrid; }
  static TLayoutItem& Item(TNestLayout& Layout, std::int32_t Id) { return Layout.FItems[Id]; }
  static double& UsedWidth(TNestLayout& Layout) { return Layout.FUsedWidth; }
  static TNestPlacement& BarePlacement(TNestLayout& Layout, std::int32_t Id) { return Layout.FBarePlacements[Id]; }
};

struct TNestContactCacheTestAccess {
  using TKey = TNestContactCache::TPairKey;
  // The keys are copied out, so a caller can go on using or changing the cache while it walks
  // through them.
  static std::vector<TKey> Keys(const TNestContactCache& Cache) {
    std::vector<TKey> keys;
    for (const auto& [key, region] : Cache.FCache) keys.push_back(key);
    return keys;
  }
  // Uses at, which throws for an unknown key instead of inserting an empty region, so a test can
  // only damage an entry that was really computed.
  static TPathsD& Entry(TNestContactCache& Cache, const TKey& Key) { return Cache.FCache.at(Key); }
  static std::string Mismatch(const TNestContactCache& Cache, const TKey& Key) { return Cache.EntryMismatch(Key); }
};

struct TSeparationTestAccess {
  static double& Overlap(TSeparation& Separation, std::int32_t Id, std::size_t Contact) {
    return Separation.FContacts[Id].at(Contact).Overlap;
  }
  // Removes the contact from this item's list and lowers the pair count with it, but leaves the
  // other item's list alone. The item must have a contact, since erasing from an empty list is
  // undefined.
  static void DropFirstContact(TSeparation& Separation, std::int32_t Id) {
    auto& contacts = Separation.FContacts[Id];
    contacts.erase(contacts.begin());
    --Separation.FCollidingPairs;
  }
  static std::int32_t& CollidingPairs(TSeparation& Separation) { return Separation.FCollidingPairs; }
};

namespace {

using testing::Box;
using testing::PartOf;
using TAccess = TNestLayoutTestAccess;
using TCacheAccess = TNestContactCacheTestAccess;

// Built on the first call and kept until the program ends, so references to the parts stay valid
// in each test.
const std::vector<TNestPart>& Parts() {
  static const std::vector<TNestPart> parts{PartOf({Box(10, 4)}), PartOf({testing::kLShape}),
                                            PartOf({Box(30, 20), Box(10, 10, 5, 5)})};
  return parts;
}

// A step of 90° gives four rotations, which is why the rotation indices below run from 0 to 3.
TNestSettings Settings() {
  TNestSettings s = testing::SmallSheet(200, 150);
  s.RotationStep = 90;
  return s;
}

// A layout of twenty items, each moved a few times, some off the sheet's edge.
TNestLayout MovedLayout(const TNestShapes& Shapes) {
  TNestLayout layout(Shapes, 200, 150);
  // The fixed seed repeats the same layout on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-10, 210);
  std::uniform_int_distribution<int> rotation(0, 3);
  for (int i = 0; i < 20; ++i) layout.Add(i % 3, rotation(random), TPointD{coordinate(random), coordinate(random)});
  // Sixty moves over twenty items move each item three times, so the kept state has gone through
  // repeated updates and not just one.
  for (int i = 0; i < 60; ++i)
    layout.Move(i % 20, rotation(random), TPointD{coordinate(random), coordinate(random)});
  return layout;
}

TEST(NestDebugChecks, LayoutKeptUpToDateMatchesARebuild) {
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  TNestLayout layout = MovedLayout(shapes);
  EXPECT_EQ(layout.IndexMismatch(), "");
  TNestLayout added(shapes, 200, 150);
  // Reaches the same final poses by additions alone, so the check covers a layout that was never
  // moved as well as one that was.
  for (std::int32_t id = 0; id < layout.Count(); ++id)
    added.Add(layout.Item(id).Part, layout.Item(id).Rotation, layout.Item(id).Translation);
  EXPECT_EQ(added.IndexMismatch(), "");
}

TEST(NestDebugChecks, LayoutCorruptionsAreNamed) {
  struct TCase {
    const char* Name;
    void (*Corrupt)(TNestLayout&);
    const char* Expected;
  };
  const TCase cases[] = {
      {"item left out of the grid", [](TNestLayout& l) { TAccess::Grid(l).Remove(3, l.Item(3).Bounds); },
       "a rebuild holds"},
      {"item registered twice", [](TNestLayout& l) { TAccess::Grid(l).Add(5, l.Item(5).Bounds); }, "a rebuild holds"},
      {"stale bounds", [](TNestLayout& l) { TAccess::Item(l, 2).Bounds.MaxX += 0.5; }, "item 2 has bounds"},
      {"stale used width", [](TNestLayout& l) { TAccess::UsedWidth(l) += 1; }, "used extent"},
      {"stale bare placement", [](TNestLayout& l) { TAccess::BarePlacement(l, 4).Translation.Y += 0.5; },
       "item 4 has the bare placement"},
  };
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  for (const TCase& c : cases) {
    TNestLayout layout(shapes, 200, 150);  // only added: the used extents are kept, not stale
    // Eight items cover the ids 2 to 5 that the cases damage. Item 7 is the last, at (175, 70).
    for (int i = 0; i < 8; ++i) layout.Add(i % 3, 0, TPointD{25.0 * i, 10.0 * i});
    c.Corrupt(layout);
    EXPECT_NE(layout.IndexMismatch().find(c.Expected), std::string::npos) << c.Name << ": " << layout.IndexMismatch();
  }
}

// A restored layout is compared with its snapshot too; each kind of difference is named.
TEST(NestDebugChecks, SnapshotDifferencesAreNamed) {
  struct TCase {
    const char* Name;
    void (*Change)(TLayoutSnapshot&);
    const char* Expected;
  };
  const TCase cases[] = {
      {"item moved", [](TLayoutSnapshot& s) { s.Items[3].Translation.X += 1; }, "item 3 is part"},
      {"item taken off", [](TLayoutSnapshot& s) { s.Items[4].Placed = false; }, "off the sheet"},
      {"item missing", [](TLayoutSnapshot& s) { s.Items.pop_back(); }, "20 items, the snapshot holds 19"},
      {"used extent", [](TLayoutSnapshot& s) { s.UsedHeight += 1; }, "the snapshot's"},
  };
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  const TNestLayout layout = MovedLayout(shapes);
  EXPECT_EQ(layout.SnapshotMismatch(layout.Snapshot()), "");
  for (const TCase& c : cases) {
    // Each case alters its own new snapshot, so differences do not add up, and the layout itself
    // stays as it was.
    TLayoutSnapshot snapshot = layout.Snapshot();
    c.Change(snapshot);
    EXPECT_NE(layout.SnapshotMismatch(snapshot).find(c.Expected), std::string::npos)
        << c.Name << ": " << layout.SnapshotMismatch(snapshot);
  }
}

TEST(NestDebugChecks, CachedContactRegionsMatchAFreshComputation) {
  // An entry's key names what it was computed from, so this holds in any build.
  TNestContactCache cache = testing::ContactCacheOf(Parts(), Settings(), 0.5);
  // Makes 36 requests but leaves fewer entries, because a reversed pair is served by reflecting a
  // stored one. The loop below therefore goes over the keys and not over the requests.
  for (std::int32_t fixed = 0; fixed < 3; ++fixed)
    for (std::int32_t moving = 0; moving < 3; ++moving)
      for (std::int32_t angle = 0; angle < 4; ++angle) cache.PairPaths(fixed, angle, moving, 0);
  const std::vector<TCacheAccess::TKey> keys = TCacheAccess::Keys(cache);
  ASSERT_FALSE(keys.empty());
  for (const TCacheAccess::TKey& key : keys) EXPECT_EQ(TCacheAccess::Mismatch(cache, key), "");

  // Moving one coordinate of one vertex by 1e-6 must be enough for the check to notice.
  TCacheAccess::Entry(cache, keys.front()).front().front().X += 1e-6;
  EXPECT_NE(TCacheAccess::Mismatch(cache, keys.front()).find("differs from a fresh computation"), std::string::npos);
}

// Twelve parts piled into a 40 mm square: most of them collide.
TSeparation Pile(const TNestShapes& Shapes) {
  std::vector<std::int32_t> parts;
  std::vector<TPose> poses;
  for (int i = 0; i < 12; ++i) {
    parts.push_back(i % 3);
    // Four columns 3 mm apart and three rows 4 mm apart: item 11 is part 2 in rotation 3 at (29,
    // 28). Even the smallest part is 10 × 4, so neighbours overlap.
    poses.push_back(TPose{i % 4, TPointD{20.0 + 3 * (i % 4), 20.0 + 4 * (i / 4)}});
  }
  return TSeparation(Shapes, Settings(), 1.02, parts, poses);
}

// The first item with a collision.
std::int32_t CollidingItem(const TSeparation& Separation) {
  for (std::int32_t id = 0; id < Separation.Count(); ++id)
    if (Separation.Colliding(id)) return id;
  // Callers must rule out -1 before they use the result as an id.
  return -1;
}

TEST(NestDebugChecks, CollisionsKeptUpToDateMatchAFreshSearch) {
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  TSeparation separation = Pile(shapes);
  // Items 0 to 5 are set three times and the others twice, within x 10 to 40 and y 15 to 27, so
  // the pile stays crowded.
  for (int i = 0; i < 30; ++i) separation.SetPose(i % 12, TPose{i % 4, TPointD{10.0 + 5 * (i % 7), 15.0 + 3 * (i % 5)}});
  // Without a collision the comparisons below would only match empty lists.
  ASSERT_GT(separation.CollidingPairs(), 0);
  for (std::int32_t id = 0; id < separation.Count(); ++id) EXPECT_EQ(separation.ContactsMismatch(id), "") << id;
}

TEST(NestDebugChecks, CollisionCorruptionsAreNamed) {
  struct TCase {
    const char* Name;
    void (*Corrupt)(TSeparation&, std::int32_t);
    const char* Expected;
  };
  const TCase cases[] = {
      {"overlap changed", [](TSeparation& s, std::int32_t id) { TSeparationTestAccess::Overlap(s, id, 0) *= 2; },
       ": kept item"},
      {"contact dropped on one side", [](TSeparation& s, std::int32_t id) { TSeparationTestAccess::DropFirstContact(s, id); },
       "contacts listed"},
      {"pairs miscounted", [](TSeparation& s, std::int32_t) { ++TSeparationTestAccess::CollidingPairs(s); },
       "colliding pairs counted"},
  };
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  for (const TCase& c : cases) {
    TSeparation separation = Pile(shapes);
    const std::int32_t id = CollidingItem(separation);
    // The first two cases change the first contact of this item, so it must have one.
    ASSERT_GE(id, 0);
    c.Corrupt(separation, id);
    const std::string mismatch = separation.ContactsMismatch(id);
    EXPECT_NE(mismatch.find(c.Expected), std::string::npos) << c.Name << ": " << mismatch;
  }
}

// Built with the checks on, a corrupted structure stops the program at the next change.
TEST(NestDebugChecksDeathTest, CorruptionAbortsAtTheNextChange) {
  // Without the checks the damaged structures would not abort, so there is nothing to test.
  if constexpr (!nest_detail::kDebugChecks) GTEST_SKIP() << "built without LUMAR_DEBUG_CHECKS";
  // In this style the child process runs the test again from its start up to the death statement,
  // so the setup must come out the same each time.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TNestShapes shapes(Parts(), Settings(), nullptr);
  TNestLayout layout = MovedLayout(shapes);
  TAccess::Grid(layout).Remove(4, layout.Item(4).Bounds);
  // Item 4 is damaged but item 0 is moved: the check is not limited to the item that changes. The
  // move happens in the child process, so here the layout stays damaged and unmoved for the
  // restore below.
  EXPECT_DEATH(layout.Move(0, 0, TPointD{50, 50}), "Lumar debug check failed \\(layout\\): grid cell");
  const TLayoutSnapshot snapshot = layout.Snapshot();
  EXPECT_DEATH(layout.Restore(snapshot), "Lumar debug check failed \\(layout\\): grid cell");

  TNestContactCache cache = testing::ContactCacheOf(Parts(), Settings(), 0.5);
  cache.PairPaths(0, 0, 1, 0);
  for (const TCacheAccess::TKey& key : TCacheAccess::Keys(cache))
    TCacheAccess::Entry(cache, key).front().front().Y += 1e-3;
  // The abort may come at any of the 64 requests; the test does not require it at the first.
  EXPECT_DEATH(
      {
        for (int i = 0; i < 64; ++i) cache.PairPaths(0, 0, 1, 0);
      },
      "Lumar debug check failed \\(contact cache\\): pair of templates 0 and 1");

  TSeparation separation = Pile(shapes);
  ++TSeparationTestAccess::CollidingPairs(separation);
  // Setting the pose the item already has moves nothing, so the altered count is the only thing
  // the check can object to.
  const TPose same = separation.PoseOf(0);
  EXPECT_DEATH(separation.SetPose(0, same), "Lumar debug check failed \\(collisions\\): .* colliding pairs counted");
}

}  // namespace
}  // namespace lumar

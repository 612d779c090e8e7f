// Rotation rules of single parts: the placement runs and the improvement phase keep to them,
// the audit refuses an angle a part's rule does not allow, and a rule the job's rotation step
// cannot serve is refused before the job starts.

#include <gtest/gtest.h>

#include "nesting/NestFixtures.h"
#include "nesting/uNestAudit.h"
#include "nesting/uNestCopies.h"
#include "nesting/uNestEngine.h"
#include "nesting/uNestSheets.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;
using testing::SmallSheet;

// Angles are compared as directions, so 360 counts as 0, -180 as 180 and -90 as 270. The job rule
// has nothing to refuse here.
TEST(PartRotations, EachRuleAllowsItsAngles) {
  struct {
    TPartRotations Rule;
    std::vector<double> Allowed, Refused;
  } const cases[] = {
      {prJob, {0, 45, 90, 270}, {}},
      {prHalfTurn, {0, 180, 360, -180}, {90, 270, 45}},
      {prQuarter, {90, 270, -90}, {0, 180}},
      {prNone, {0, 360}, {90, 180, 270}},
  };
  for (const auto& c : cases) {
    for (const double angle : c.Allowed) EXPECT_TRUE(RotationAllowed(c.Rule, angle)) << c.Rule << " " << angle;
    for (const double angle : c.Refused) EXPECT_FALSE(RotationAllowed(c.Rule, angle)) << c.Rule << " " << angle;
  }
}

// Tall 10 × 70 bars on an 80 × 20 sheet only fit lying down: at 90° or 270°.
std::vector<TNestPart> Bars(TPartRotations Rule) {
  // One part with two copies is expanded into separate parts that carry the same rule and name.
  // The name matters because the refusal messages below start with it.
  std::vector<TNestPart> parts = {PartOf({Box(10, 70)})};
  parts[0].Copies = 2;
  parts[0].Rotations = Rule;
  parts[0].Name = "Çubuk";
  return ExpandCopies(parts);
}

TEST(PartRotations, PlacementsAndTheImprovementKeepToThePartsRules) {
  TNestSettings settings = SmallSheet(80, 20);
  settings.RotationStep = 90;
  for (const TPartRotations rule : {prJob, prQuarter, prHalfTurn, prNone}) {
    TNestJobOptions options;
    // A fixed seed, an iteration limit and a single thread keep the run repeatable.
    options.Seed = 3;
    options.IterationLimit = 200;
    options.Threads = 1;
    const std::vector<TNestPart> parts = Bars(rule);
    const TNestResult result = CalculateNest(parts, settings, options, {}, {}, {});
    const bool lying = rule == prJob || rule == prQuarter;
    // A lying bar measures 70 × 10, and two of them would need the full height of 20 before any
    // gap, so only one is placed. Rules without 90° or 270° leave the bar standing 70 high on a
    // sheet of 20, so nothing is placed.
    EXPECT_EQ(result.Placements.size(), lying ? 1u : 0u) << rule;
    for (const TNestPlacement& p : result.Placements) EXPECT_TRUE(RotationAllowed(rule, p.Angle)) << p.Angle;
  }
  // With copies on several sheets, the improvement phase too keeps a quarter-turn rule.
  std::vector<TNestPart> parts = {PartOf({Box(30, 8)}), PartOf({Box(6, 25)})};
  parts[0].Copies = 10;
  parts[1].Copies = 8;
  parts[1].Rotations = prQuarter;
  const std::vector<TNestPart> job = ExpandCopies(parts);
  settings = SmallSheet(60, 40);
  // With the sheet limit raised, the 10 + 8 copies can spread over several sheets, and a missing
  // one is a failure.
  settings.SheetLimit = kMaxSheets;
  TNestJobOptions options;
  options.Seed = 2;
  options.IterationLimit = 500;
  options.Threads = 1;
  const TNestResult result = CalculateNest(job, settings, options, {}, {}, {});
  EXPECT_EQ(result.Placements.size(), 18u);
  for (const TNestPlacement& p : result.Placements) {
    // Expansion keeps the order of the parts, so indexes 0 to 9 are the free copies and 10 to 17
    // the quarter-turn ones.
    if (p.PartIndex >= 10) {
      EXPECT_TRUE(RotationAllowed(prQuarter, p.Angle)) << p.Angle;
    }
  }
}

TEST(PartRotations, TheAuditRefusesAnAngleTheRuleDoesNotAllow) {
  TNestSettings settings = SmallSheet(100, 100);
  std::vector<TNestPart> parts = Bars(prJob);
  const TNestResult result = CalculateNest(parts, settings, {}, {}, {});
  ASSERT_EQ(result.Placements.size(), 2u);
  // The result has to pass under its own rule first, so that the throw below can only come from
  // the changed rule.
  ASSERT_NO_THROW(ValidateNestResult(parts, result));
  // The new rule is picked to contradict the angle actually placed: for 0° it is the quarter-turn
  // rule, for 90° the one without rotation.
  for (TNestPart& part : parts) part.Rotations = RotationAllowed(prNone, result.Placements[0].Angle) ? prQuarter : prNone;
  EXPECT_THROW(ValidateNestResult(parts, result), EGeometryError);
}

TEST(PartRotations, ARuleTheStepCannotServeIsRefused) {
  struct {
    double Step;
    TPartRotations Rule;
    const char* Message;  // empty: accepted
  } const cases[] = {
      {90, prHalfTurn, ""},
      {45, prQuarter, ""},
      {360, prNone, ""},
      {360, prHalfTurn, "Çubuk: \"0° ve 180°\" için dönüş adımı 180 dereceyi tam bölmeli."},
      {180, prQuarter, "Çubuk: \"90° ve 270°\" için dönüş adımı 90 dereceyi tam bölmeli."},
      {7, prQuarter, "Çubuk: \"90° ve 270°\" için dönüş adımı 90 dereceyi tam bölmeli."},
  };
  for (const auto& c : cases) {
    TNestSettings settings = SmallSheet(100, 100);
    settings.RotationStep = c.Step;
    try {
      ValidatePartRotations(Bars(c.Rule), settings);
      // Reached only when nothing was thrown, so a case that expects a message fails here.
      EXPECT_STREQ("", c.Message) << c.Step;
    } catch (const EGeometryError& error) {
      EXPECT_STREQ(error.what(), c.Message) << c.Step;
    }
  }
}

}  // namespace
}  // namespace lumar

// Copies of parts: how a job's parts are made from the counts, and that the engine places,
// audits and shares the work of every copy.

#include "nesting/uNestCopies.h"

#include <gtest/gtest.h>

#include "nesting/NestFixtures.h"
#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/uNestEngine.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {
namespace {

using testing::Box;
using testing::PartOf;
using testing::SmallSheet;

// The width grows with the part's position, 10 × 5, 11 × 5, 12 × 5, so no two parts of one list
// have the same drawing and a copy can be traced to its source by shape. Counts are stored
// unchecked, which lets the tests pass bad ones on to ExpandCopies.
std::vector<TNestPart> Named(const std::vector<std::pair<const char*, std::int32_t>>& Counts) {
  std::vector<TNestPart> parts;
  for (const auto& [name, copies] : Counts) {
    TNestPart part = PartOf({Box(10 + static_cast<double>(parts.size()), 5)});
    part.Name = name;
    part.SourceIndex = static_cast<std::int32_t>(parts.size());
    part.Copies = copies;
    parts.push_back(part);
  }
  return parts;
}

TEST(NestCopies, EachPartComesItsCountOfTimesInARowWithItsSource) {
  struct {
    std::vector<std::pair<const char*, std::int32_t>> Counts;
    std::vector<std::int32_t> Sources;  // of the job's parts, in order
  } const cases[] = {
      {{{"a", 1}, {"b", 1}}, {0, 1}},
      {{{"a", 3}, {"b", 1}, {"c", 2}}, {0, 0, 0, 1, 2, 2}},
      {{{"a", 1}, {"b", 4}}, {0, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const std::vector<TNestPart> parts = Named(c.Counts);
    const std::vector<TNestPart> job = ExpandCopies(parts);
    // The loop below indexes Sources by the job's positions, so a wrong size has to end the test
    // here.
    ASSERT_EQ(job.size(), c.Sources.size());
    for (std::size_t i = 0; i < job.size(); ++i) {
      const TNestPart& source = parts[static_cast<std::size_t>(c.Sources[i])];
      EXPECT_EQ(job[i].SourceIndex, c.Sources[i]);
      EXPECT_EQ(job[i].Name, source.Name);
      EXPECT_EQ(job[i].Copies, 1);
      EXPECT_TRUE(SameDrawing(job[i], source));
    }
  }
}

TEST(NestCopies, CountsOutOfRangeAreRefused) {
  // The values lie just below the range, well below it and just above it. Part a has a valid
  // count, so the refusal comes from the second part.
  for (const std::int32_t copies : {0, -3, kMaxCopies + 1}) {
    try {
      ExpandCopies(Named({{"a", 2}, {"b", copies}}));
      // Reached only when ExpandCopies did not throw; it reports the count that was let through.
      ADD_FAILURE() << copies;
    } catch (const EGeometryError& error) {
      EXPECT_STREQ(error.what(), CopiesRangeText());
    }
  }
  // The counts add up to kMaxJobParts + 1, one more than a job may hold, so this is about the
  // total.
  EXPECT_THROW(ExpandCopies(Named({{"a", kMaxCopies}, {"b", kMaxCopies}, {"c", kMaxJobParts - 2 * kMaxCopies + 1}})),
               EGeometryError);
}

TEST(NestCopies, SameDrawingTellsCopiesFromOtherShapes) {
  const TNestPart a = PartOf({Box(10, 5)});
  // A difference of 1e-9 already makes another drawing: the comparison has no tolerance, unlike
  // the one for contact templates.
  TNestPart moved = PartOf({Box(10, 5, 1e-9, 0)});
  TNestPart holed = PartOf({Box(10, 5), TPolygonD{{{2, 2}, {2, 3}, {3, 3}, {3, 2}}, true}});
  EXPECT_TRUE(SameDrawing(a, a));
  EXPECT_FALSE(SameDrawing(a, moved));
  EXPECT_FALSE(SameDrawing(a, holed));
}

TEST(NestCopies, CopiesShareTheirShapesAndContactTemplatesAndAllArePlacedAndAudited) {
  std::vector<TNestPart> parts = {PartOf({Box(30, 20)}), PartOf({Box(12, 12)})};
  parts[0].Copies = 5;
  parts[1].Copies = 7;
  parts[1].SourceIndex = 1;
  const std::vector<TNestPart> job = ExpandCopies(parts);
  const TNestSettings settings = SmallSheet(100, 100);
  const TNestShapes shapes(job, settings, {});
  EXPECT_EQ(shapes.FormCount(), 2);
  // The copies follow each other, so items 0 to 4 are the first part and 5 to 11 the second.
  for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(shapes.Form(i), i < 5 ? 0 : 1) << i;
  const TNestContactCache contacts(job, shapes, settings, 0.5);
  EXPECT_EQ(contacts.TemplateCount(), 2);

  const TNestResult result = CalculateNest(job, settings, {}, {}, {});
  EXPECT_EQ(result.TotalCount, 12);
  EXPECT_EQ(result.Placements.size(), 12u);
  EXPECT_NO_THROW(ValidateNestResult(job, result));
  // The audit checks each copy: a copy moved onto another copy of its part is refused.
  std::vector<std::size_t> first_part;
  // PartIndex counts the job's parts, not the two sources, so values below 5 are the copies of the
  // 30 × 20 box. They are searched for because the order of the placements is not assumed.
  for (std::size_t i = 0; i < result.Placements.size(); ++i)
    if (result.Placements[i].PartIndex < 5) first_part.push_back(i);
  ASSERT_EQ(first_part.size(), 5u);
  TNestResult overlapping = result;
  TNestPlacement& moved = overlapping.Placements[first_part[1]];
  const TNestPlacement& onto = overlapping.Placements[first_part[0]];
  // All four fields are copied so that the angle, translation and geometries still agree with each
  // other. Both items have the same drawing, so the overlap is what remains to be refused.
  moved.Angle = onto.Angle;
  moved.Translation = onto.Translation;
  moved.Geometry = onto.Geometry;
  moved.CollisionGeometry = onto.CollisionGeometry;
  EXPECT_THROW(ValidateNestResult(job, overlapping), EGeometryError);
}

}  // namespace
}  // namespace lumar

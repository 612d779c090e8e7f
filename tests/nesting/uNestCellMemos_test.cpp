#include "nesting/internal/uNestCellMemos.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "nesting/NestFixtures.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {
namespace {

using nest_detail::TCellMemos;
using testing::Box;
using testing::PartOf;

// The memos of the bottom-left cell after a search, then one change of the layout: what the
// memos still hold once they follow it. Cells are 10 mm a side on a 100 × 100 sheet, and a
// part matters to the cells within 5 mm of its bounds; the layout starts with one 10 × 10
// part at (60, 60), so the memo and the dead bottom row were kept with one item placed.
TEST(NestCellMemos, AdditionsAwayKeepThemAdditionsNearMarkThemAnyOtherChangeForgetsThem) {
  const TNestSettings settings = testing::SmallSheet(100, 100);
  const std::vector<TNestPart> parts(3, PartOf({Box(10, 10)}));
  const TNestShapes shapes(parts, settings, nullptr);
  struct TCase {
    const char* Name;
    std::function<void(TNestLayout&)> Change;
    bool Kept;       // the memo is still there
    bool Current;    // ... and holds for the cell
    bool RowDead;    // the bottom row still counts as dead
  };
  const TCase cases[] = {
      {"nothing", [](TNestLayout&) {}, true, true, true},
      {"a part added far away", [](TNestLayout& l) { l.Add(1, 0, TPointD{80, 80}); }, true, true, true},
      {"a part added near the cell", [](TNestLayout& l) { l.Add(1, 0, TPointD{12, 2}); }, true, false, false},
      {"a part added just within reach", [](TNestLayout& l) { l.Add(1, 0, TPointD{14.5, 0}); }, true, false, false},
      {"a part added just out of reach", [](TNestLayout& l) { l.Add(1, 0, TPointD{15.5, 0}); }, true, true, false},
      {"a part added out of the row's reach", [](TNestLayout& l) { l.Add(1, 0, TPointD{0, 15.5}); }, true, true, true},
      {"a part moved, far from the cell", [](TNestLayout& l) { l.Move(0, 0, TPointD{80, 80}); }, false, false, false},
      {"a part moved, then one added", [](TNestLayout& l) {
         l.Move(0, 0, TPointD{80, 80});
         l.Add(1, 0, TPointD{80, 20});
       }, false, false, false},
  };
  const std::uint64_t key = TCellMemos::Key(shapes.Form(0), 0, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNestLayout layout(shapes, 100, 100);
    TCellMemos memos;
    memos.Reset(100, 100, 10, 5);
    layout.Add(0, 0, TPointD{60, 60});
    memos.Follow(layout);
    ASSERT_EQ(memos.Rows(), 10);
    ASSERT_EQ(memos.Columns(), 10);
    const std::size_t cell = memos.Cell(0, 0);
    memos.Keep(cell, key, nullptr, layout.Count(), {TPointD{0, 0}});
    memos.MarkRowDead(0, key, layout.Count());

    c.Change(layout);
    memos.Follow(layout);
    const TCellMemos::TMemo* memo = memos.Find(cell, key);
    EXPECT_EQ(memo != nullptr, c.Kept);
    if (memo) {
      EXPECT_EQ(memos.Current(cell, *memo), c.Current);
    }
    EXPECT_EQ(memos.RowDead(0, key), c.RowDead);
  }
}

}  // namespace
}  // namespace lumar

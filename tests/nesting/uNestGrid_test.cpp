/*
 * Checks the grid's neighbour lookup against a brute-force pass over the same boxes. Reset sets up
 * the sheet and cell size, Add files boxes under ids, and AnyNear hands candidate ids to a
 * callback whose answer decides whether the walk goes on.
 */
#include <gtest/gtest.h>

#include <random>

#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestGrid.h"

namespace lumar {
namespace {

// Every box within the gap of the query (DisjointBounds false) is visited, each once, whatever
// the cell size and even for boxes reaching past the sheet.
TEST(PlacedGrid, VisitsEveryBoxThatIsNotDisjointExactlyOnce) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-20, 220), size(0.1, 40), gap(0, 15);
  // At 0.5 a box 40 wide spans about 80 cells, so repeated visits would show; at 500 one cell is
  // larger than the whole sheet.
  for (const double cell : {0.5, 7.0, 50.0, 500.0}) {
    nest_detail::TPlacedGrid grid;
    grid.Reset(200, 150, cell);
    std::vector<TBoundsD> boxes;
    for (int i = 0; i < 300; ++i) {
      const double x = coordinate(random), y = coordinate(random);
      boxes.push_back(TBoundsD{x, y, x + size(random), y + size(random), true});
      grid.Add(i, boxes.back());
    }
    for (int q = 0; q < 200; ++q) {
      const double x = coordinate(random), y = coordinate(random), g = gap(random);
      const TBoundsD query{x, y, x + size(random), y + size(random), true};
      std::vector<int> visits(boxes.size(), 0);
      // Answering false keeps the walk going; a true would end it and leave later boxes uncounted.
      EXPECT_FALSE(grid.AnyNear(query, g, [&](std::int32_t id) {
        ++visits[id];
        return false;
      }));
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Disjoint boxes may be offered too, but no more than once.
        EXPECT_LE(visits[i], 1);
        if (!DisjointBounds(query, boxes[i], g)) {
          EXPECT_EQ(visits[i], 1) << "cell " << cell << " box " << i;
        }
      }
    }
  }
}

TEST(PlacedGrid, StopsAtTheFirstTrueAnswer) {
  nest_detail::TPlacedGrid grid;
  grid.Reset(100, 100, 10);
  // All five boxes contain the query, so a walk that ignored the answer would reach five calls.
  for (int i = 0; i < 5; ++i) grid.Add(i, TBoundsD{0, 0, 5, 5, true});
  int calls = 0;
  EXPECT_TRUE(grid.AnyNear(TBoundsD{1, 1, 2, 2, true}, 0, [&](std::int32_t) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace lumar

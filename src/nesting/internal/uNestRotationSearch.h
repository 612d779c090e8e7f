#pragma once

// The search for the best position of one part at one rotation, given the placed parts. It
// goes through the cells of the sheet row by row from the bottom up and looks only at the
// placed parts near each cell, so its cost does not grow with the number of parts on the
// sheet; what the cells remember (uNestCellMemos.h) spares it the positions already known.
// Positions are bottom-left corners: where the lower-left corner of the rotated collision
// bounds goes on the sheet.

#include <cstdint>
#include <limits>
#include <vector>

#include "nesting/internal/uNestCellMemos.h"
#include "nesting/internal/uNestLayout.h"
#include "nesting/internal/uNestPassWork.h"

namespace lumar {

class TNestContactCache;

namespace nest_detail {

// mm the windows of neighbours reach past the gap, so a part just a gap away is still found.
inline constexpr double kNeighbourSlackMM = 1e-6;
// mm the reach of a part and the window of contact candidates go past the gaps: far above the
// rounding of the positions they are compared with.
inline constexpr double kReachSlackMM = 1e-3;

// Where a search looks for positions near the placed parts.
enum class TPositionSource : std::uint8_t {
  Anchors,         // the sheet's corners, and the corners beside and above each part and in its holes
  VertexContacts,  // vertex-to-vertex contacts and the corners that line up with a neighbour's side
  ContactRegions,  // the vertices of the free region from the contact cache
};

// The best position found for a part so far, over the rotations searched.
struct TBestPosition {
  bool Found = false;
  double Score = std::numeric_limits<double>::max();
  std::int32_t Rotation = 0;
  TPointD Translation;
};

struct TRotationQuery {
  std::int32_t Part = 0;
  std::int32_t Rotation = 0;
  TPositionSource Source = TPositionSource::Anchors;
  // With CellsLimited, no cell is begun once the work reaches WorkLimit; the contact cache's
  // requests and the grid points stop there in any case.
  bool CellsLimited = false;
  double WorkLimit = 0;
  // With nothing found (here or at an earlier rotation), the points of a SearchStep grid are
  // tried until one fits.
  bool GridFallback = false;
  // The best found at the earlier rotations: only better positions count.
  TBestPosition Beat;
};

struct TRotationResult {
  TBestPosition Best;    // Beat, or a better position at this rotation
  bool Limited = false;  // WorkLimit cut the search short
};

// The pass's state that a search reads, and the work it adds to.
struct TSearchContext {
  const TNestShapes& Shapes;
  const TNestSettings& Settings;
  TNestLayout& Layout;
  TCellMemos& Memos;
  TNestContactCache* Contacts;  // for TPositionSource::ContactRegions
  TPassWork& Work;
  double Gap;     // the widened gap between parts
  double Border;  // the flattened border
};

// The candidates offered in one cell, at most a fixed number.
class TCandidateList {
 public:
  static constexpr std::size_t kMaxCandidates = 32000;

  void Clear() {
    FPoints.clear();
    FCapped = false;
  }
  void Add(const TPointD& Point) {
    if (FPoints.size() < kMaxCandidates) {
      FPoints.push_back(Point);
    } else {
      FCapped = true;
    }
  }
  // Sorts by Y, then X.
  void Sort();
  const std::vector<TPointD>& Points() const { return FPoints; }
  // Offers were dropped since the list was last cleared.
  bool Capped() const { return FCapped; }

 private:
  std::vector<TPointD> FPoints;
  bool FCapped = false;
};

// Buffers the searches of a pass reuse, so they allocate only when they outgrow them.
struct TSearchScratch {
  TCandidateList Candidates;
  std::vector<TPointD> Fitting;  // positions of the current cell that fitted
  std::vector<std::int32_t> Near;
  std::vector<std::int32_t> Neighbours;
};

TRotationResult SearchRotation(const TSearchContext& Context, TSearchScratch& Scratch, const TRotationQuery& Query);

// The part at one rotation as a search places it: its shape, its collision bounds B, and the
// largest bottom-left corner that keeps it on the sheet within Border (the smallest is Border;
// when either bound is below it the part does not fit at this rotation).
struct TSelectedRotation {
  const TNestShape& Shape;
  TBoundsD B;
  double MaxX;
  double MaxY;
};
TSelectedRotation SelectRotation(const TNestShapes& Shapes, const TNestSettings& Settings, double Border,
                                 std::int32_t Part, std::int32_t Rotation);

// The cell of a search: bottom-left positions outside Box are dropped (Box holds its left and
// bottom edges, not its right and top ones), and only positions that the parts from NewFrom
// on bring are needed.
struct TSearchCell {
  TBoundsD Box;
  std::int32_t NewFrom = 0;
  bool IsNew(std::int32_t Id) const { return Id >= NewFrom; }
};

// One search, in uNestRotationSearch.cpp (the sweep over the cells, the tests and the best)
// and uNestCellOffers.cpp (the positions offered in a cell).
class TRotationSearch {
 public:
  TRotationSearch(const TSearchContext& Context, TSearchScratch& Scratch, const TRotationQuery& Query);
  TRotationResult Run();

 private:
  TRotationSearch(const TSearchContext& Context, TSearchScratch& Scratch, const TRotationQuery& Query,
                  const TSelectedRotation& Rotation);
  void SearchCells();
  void SearchCell(const TSearchCell& Cell, const TCellMemos::TMemo* Memo);
  void GridSearch();
  double ScoreBounds(const TBoundsD& Bounds) const;
  // No position whose bottom-left corner is at least (x, y) scores lower than this.
  double LowestScoreFrom(double X, double Y) const;
  TBoundsD PointBounds(const TPointD& BottomLeft) const {
    return TBoundsD{BottomLeft.X, BottomLeft.Y, BottomLeft.X + FWidth, BottomLeft.Y + FHeight, FB.Valid};
  }
  bool OutsideRange(double X, double Y) const {
    return X < FBorder - GeometryEpsilon || Y < FBorder - GeometryEpsilon || X > FMaxX + GeometryEpsilon ||
           Y > FMaxY + GeometryEpsilon;
  }
  // Tests the cell's candidates in order, keeping the fitting ones; false when stopped.
  bool TryCandidates();
  // Tests one position, unless (with KeepFitting false) it cannot score better; with
  // KeepFitting a fitting position is kept for the cell's memo.
  void TryPoint(const TPointD& BottomLeft, bool KeepFitting);
  // Scores a position known to fit.
  void AcceptFitting(const TPointD& BottomLeft);

  void AddCandidate(const TSearchCell& Cell, double X, double Y);
  // The positions that fitted when the cell was last searched still fit unless a part placed
  // since then came near them: those are tested again, the others only scored.
  void RecallFitting(const TSearchCell& Cell, const std::vector<TPointD>& Fitting);
  // The placed parts whose bounds meet the box, in placing order, into the scratch's Near.
  void NearCell(const TBoundsD& Box);
  void OfferAnchors(const TSearchCell& Cell);
  void OfferVertexContacts(const TSearchCell& Cell);
  void OfferContactRegions(const TSearchCell& Cell);

  const TSearchContext& FContext;
  TNestLayout& FLayout;
  TPassWork& FWork;
  TSearchScratch& FScratch;
  const TRotationQuery FQuery;
  const TNestShape& FShape;  // the part at the query's rotation
  const TBoundsD FB;          // its collision bounds
  const double FBorder;
  const double FGap;
  const double FWidth;
  const double FHeight;
  const double FMaxX;  // the largest bottom-left corner on the sheet
  const double FMaxY;
  const double FSheetWidth;
  const double FUsedWidth;  // the layout's used extent, for the scores
  const double FUsedHeight;
  TRotationResult FResult;
};

}  // namespace nest_detail
}  // namespace lumar

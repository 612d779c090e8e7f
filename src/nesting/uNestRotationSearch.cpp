/*
 * Finds the best position for one part at one rotation among the parts already placed. Run walks
 * the sheet cell by cell from the bottom row up; each cell's candidates are collected in the
 * shared scratch, sorted and tested, and those that fit go into memos that later searches reuse.
 * The result starts as Query.Beat, so a position has to improve on what the caller already has.
 * The grid is a fallback for when the cells leave nothing found, and every test is charged to the
 * work count that limits the search.
 */
#include "nesting/internal/uNestRotationSearch.h"

#include <algorithm>
#include <cmath>

#include "geometry/uPolygon.h"
#include "nesting/internal/uNestRanking.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar::nest_detail {

// TryCandidates compares each point only with the one before it, so it needs this order to
// recognise duplicates.
void TCandidateList::Sort() {
  std::sort(FPoints.begin(), FPoints.end(),
            [](const TPointD& a, const TPointD& b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); });
}

TRotationResult SearchRotation(const TSearchContext& Context, TSearchScratch& Scratch, const TRotationQuery& Query) {
  return TRotationSearch(Context, Scratch, Query).Run();
}

// MaxX and MaxY are the largest bottom-left corner that keeps the part inside the border: a sheet
// 1000 wide with border 10 and a part 200 wide gives 790.
TSelectedRotation SelectRotation(const TNestShapes& Shapes, const TNestSettings& Settings, double Border,
                                 std::int32_t Part, std::int32_t Rotation) {
  const TNestShape& shape = Shapes.Shape(Part, Rotation);
  const TBoundsD& b = shape.Bounds;
  return TSelectedRotation{shape, b, Settings.SheetWidth - Border - (b.MaxX - b.MinX),
                           Settings.SheetHeight - Border - (b.MaxY - b.MinY)};
}

TRotationSearch::TRotationSearch(const TSearchContext& Context, TSearchScratch& Scratch, const TRotationQuery& Query)
    : TRotationSearch(Context, Scratch, Query,
                      SelectRotation(Context.Shapes, Context.Settings, Context.Border, Query.Part, Query.Rotation)) {}

TRotationSearch::TRotationSearch(const TSearchContext& Context, TSearchScratch& Scratch, const TRotationQuery& Query,
                                 const TSelectedRotation& Rotation)
    : FContext(Context),
      FLayout(Context.Layout),
      FWork(Context.Work),
      FScratch(Scratch),
      FQuery(Query),
      FShape(Rotation.Shape),
      FB(Rotation.B),
      FBorder(Context.Border),
      FGap(Context.Gap),
      FWidth(FB.MaxX - FB.MinX),
      FHeight(FB.MaxY - FB.MinY),
      FMaxX(Rotation.MaxX),
      FMaxY(Rotation.MaxY),
      FSheetWidth(Context.Settings.SheetWidth),
      FUsedWidth(Context.Layout.UsedWidth()),
      FUsedHeight(Context.Layout.UsedHeight()),
      FResult{Query.Beat, false} {}

TRotationResult TRotationSearch::Run() {
  // The part is larger than the usable sheet at this rotation, so the caller's own best comes back
  // unchanged.
  if (FBorder > FMaxX || FBorder > FMaxY) return FResult;
  SearchCells();
  if (FQuery.GridFallback && !FResult.Best.Found && !FWork.Stopped()) GridSearch();
  return FResult;
}

double TRotationSearch::ScoreBounds(const TBoundsD& Bounds) const {
  return PositionScore(FUsedWidth, FUsedHeight, FSheetWidth, Bounds);
}

// The score never falls as X or Y grows, so the score at a corner is a lower bound for all
// positions above and to the right of it. SearchCells relies on this to skip cells and rows.
double TRotationSearch::LowestScoreFrom(double X, double Y) const {
  return ScoreBounds(TBoundsD{X, Y, X + FWidth, Y + FHeight, true});
}

void TRotationSearch::SearchCells() {
  TCellMemos& memos = FContext.Memos;
  memos.Follow(FLayout);
  // The key uses the form, not the part, so parts with the same form share memos. Both contact
  // sources pass the same flag and share them too, while anchors are kept apart.
  const std::uint64_t key = TCellMemos::Key(FContext.Shapes.Form(FQuery.Part), FQuery.Rotation,
                                            FQuery.Source != TPositionSource::Anchors);
  const double border = FBorder - GeometryEpsilon;  // the lowest bottom-left corner the range test accepts
  const TBestPosition& best = FResult.Best;
  for (std::int32_t row = 0; row < memos.Rows(); ++row) {
    const TCellMemos::TSpan rows = memos.RowSpan(row);
    if (rows.Low > FMaxY + GeometryEpsilon) break;
    const double lowest_y = std::max(rows.Low, border);
    // Higher rows cannot score lower, so the whole search can end here, not just this row.
    if (best.Found && LowestScoreFrom(border, lowest_y) >= best.Score - kScoreTieTolerance) break;
    // A row where nothing fitted, and no part has come near since.
    if (memos.RowDead(row, key)) continue;
    bool row_dead = true;
    for (std::int32_t column = 0; column < memos.Columns(); ++column) {
      const TCellMemos::TSpan columns = memos.ColumnSpan(column);
      if (columns.Low > FMaxX + GeometryEpsilon) break;
      if (best.Found && LowestScoreFrom(std::max(columns.Low, border), lowest_y) >= best.Score - kScoreTieTolerance) {
        // A cell skipped for its score was not searched, so the row must not be recorded as one
        // where nothing fits.
        row_dead = false;
        continue;
      }
      const std::size_t cell = memos.Cell(row, column);
      TCellMemos::TMemo* memo = memos.Find(cell, key);
      if (memo && memos.Current(cell, *memo)) {
        // The memo is still current, so its positions are taken without another collision test.
        for (const TPointD& p : memo->Fitting) AcceptFitting(p);
        if (!memo->Fitting.empty()) row_dead = false;
        continue;
      }
      // A cell once begun is searched to the end, so what it found out is known for good.
      if (FQuery.CellsLimited && FWork.Done() >= FQuery.WorkLimit) {
        FResult.Limited = true;
        return;
      }
      SearchCell(TSearchCell{TBoundsD{columns.Low, rows.Low, columns.High, rows.High, true}, memo ? memo->Mark : 0},
                 memo);
      // Only a cell whose candidates were all collected and all tested may be remembered. After a
      // cap or a stop, a memo would wrongly say that nothing else fits there.
      const bool complete = TryCandidates() && !FScratch.Candidates.Capped();
      if (FWork.Stopped()) return;
      if (complete) {
        memos.Keep(cell, key, memo, FLayout.Count(), FScratch.Fitting);
        if (!FScratch.Fitting.empty()) row_dead = false;
      } else {
        row_dead = false;
      }
    }
    // Columns past FMaxX do not count against the row, as the part cannot start there.
    if (row_dead) memos.MarkRowDead(row, key, FLayout.Count());
  }
}

void TRotationSearch::SearchCell(const TSearchCell& Cell, const TCellMemos::TMemo* Memo) {
  FScratch.Candidates.Clear();
  FScratch.Fitting.clear();
  if (Memo) RecallFitting(Cell, Memo->Fitting);
  switch (FQuery.Source) {
    case TPositionSource::Anchors: OfferAnchors(Cell); break;
    case TPositionSource::VertexContacts: OfferVertexContacts(Cell); break;
    case TPositionSource::ContactRegions: OfferContactRegions(Cell); break;
  }
}

// Scans from the bottom left in steps of SearchStep and ends at the first position that fits.
// Nothing found here goes into the memos.
void TRotationSearch::GridSearch() {
  const double step = FContext.Settings.SearchStep;
  const TBestPosition& best = FResult.Best;
  for (double y = FBorder; y <= FMaxY + GeometryEpsilon && !FWork.Stopped() && !best.Found; y += step) {
    for (double x = FBorder; x <= FMaxX + GeometryEpsilon && !FWork.Stopped() && !best.Found; x += step) {
      if (FWork.Done() >= FQuery.WorkLimit) {
        FResult.Limited = true;
        break;
      }
      TryPoint(TPointD{x, y}, false);
    }
    if (FWork.Done() >= FQuery.WorkLimit) return;
  }
}

bool TRotationSearch::TryCandidates() {
  FScratch.Candidates.Sort();
  bool have_previous = false;
  TPointD previous;
  for (const TPointD& p : FScratch.Candidates.Points()) {
    if (have_previous && std::fabs(p.X - previous.X) < GeometryEpsilon && std::fabs(p.Y - previous.Y) < GeometryEpsilon)
      continue;
    previous = p;
    have_previous = true;
    TryPoint(p, true);
    if (FWork.Stopped()) return false;
  }
  return true;
}

// Records the position as best if it fits and improves the score. With KeepFitting, worse
// positions are tested as well, because a memo has to hold each candidate that fits, not just the
// best.
void TRotationSearch::TryPoint(const TPointD& BottomLeft, bool KeepFitting) {
  if (FWork.Expired()) return;
  if (OutsideRange(BottomLeft.X, BottomLeft.Y)) return;
  const TBoundsD bounds = PointBounds(BottomLeft);
  const double score = ScoreBounds(bounds);
  TBestPosition& best = FResult.Best;
  const bool better = !best.Found || score < best.Score - kScoreTieTolerance;
  if (!better && !KeepFitting) return;
  // The translation brings the corner of the shape's bounds to BottomLeft: with MinX 5 and a
  // target of 12 the shape moves by 7.
  const TPointD t{BottomLeft.X - FB.MinX, BottomLeft.Y - FB.MinY};
  RequireFinite(t.X, "DX");
  RequireFinite(t.Y, "DY");
  RequirePoint(TPointD{bounds.MinX, bounds.MinY});
  RequirePoint(TPointD{bounds.MaxX, bounds.MaxY});
  // The work charged follows the exact tests this call caused, so a position rejected early costs
  // little more than kTryWork.
  const std::uint64_t tests_before = FLayout.ExactTests();
  const bool collides = FLayout.Collides(FShape, t, FGap);
  FWork.Add(kTryWork + kTestWork * static_cast<double>(FLayout.ExactTests() - tests_before));
  if (collides) return;
  if (KeepFitting) FScratch.Fitting.push_back(BottomLeft);
  if (!better) return;
  // The placed regions are built once, when the part is committed.
  best = TBestPosition{true, score, FQuery.Rotation, t};
}

// Makes no collision test, so it may be given only positions known to fit the current layout.
void TRotationSearch::AcceptFitting(const TPointD& BottomLeft) {
  FWork.Add(kOfferWork);
  const double score = ScoreBounds(PointBounds(BottomLeft));
  TBestPosition& best = FResult.Best;
  if (best.Found && score >= best.Score - kScoreTieTolerance) return;
  best = TBestPosition{true, score, FQuery.Rotation, TPointD{BottomLeft.X - FB.MinX, BottomLeft.Y - FB.MinY}};
}

}  // namespace lumar::nest_detail

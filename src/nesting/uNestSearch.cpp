/*
 * Holds the steps by which a placement pass collects, filters and tests positions for part FIndex
 * at rotation FA. SelectRotation must run first, because the other steps read the shape, bounds
 * and range it sets. Offers pass through AddCandidate into FCandidates, TryCandidates sorts them,
 * and TryPoint tests them and stores any improvement as the best position. Effort is counted in
 * FWork, whose limits end the search along with the clock and cancellation.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestPlacementPass.h"
#include "nesting/internal/uNestRanking.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar::nest_detail {

namespace {
constexpr std::size_t kMaxCandidates = 32000;
}  // namespace

// Cancelling throws, so it leaves the whole search at once; an unset callback means the pass
// cannot be cancelled.
void TPlacementPass::CheckCancel() const {
  if (FCancel && FCancel()) throw ENestCancelled(NestCancelledText);
}

// Also sets FStopSearch, through which TryCandidates learns that the false from TryPoint meant the
// end of the search and not just a rejected point.
bool TPlacementPass::Expired() {
  CheckCancel();
  // The clock is read every few dozen tests: reading it costs more than a cheap test.
  if (FWork >= FWorkLimit || (++FClockReads % 32 == 0 && FClock.Clock() >= FClock.Deadline)) {
    FStopSearch = true;
    return true;
  }
  return false;
}

bool TPlacementPass::ContactDeadline() const {
  CheckCancel();
  // Contact work since FContactMark is not yet part of FWork, so it is weighted and added here.
  // Otherwise a long contact computation would overrun the limits unnoticed.
  const double work = FWork + kContactWork * (FContacts->Work() - FContactMark);
  return work >= FWorkLimit || work >= FAngleLimit || FClock.Clock() >= FClock.Deadline;
}

void TPlacementPass::SelectRotation() {
  FShape = &FShapes.Shape(FIndex, FA);
  FB = FShape->Bounds;
  FMaxX = FSettings.SheetWidth - FBorder - (FB.MaxX - FB.MinX);
  FMaxY = FSettings.SheetHeight - FBorder - (FB.MaxY - FB.MinY);
  // Offers left from the previous rotation were computed for other bounds and must not be tested
  // with these.
  FCandidates.clear();
}

double TPlacementPass::ScoreBounds(const TBoundsD& bounds) const {
  return PositionScore(FUsedWidth, FUsedHeight, FSettings.SheetWidth, bounds);
}

// No position whose bottom-left corner is at least (x, y) scores lower than this.
double TPlacementPass::LowestScoreFrom(double x, double y) const {
  return ScoreBounds(TBoundsD{x, y, x + (FB.MaxX - FB.MinX), y + (FB.MaxY - FB.MinY), true});
}

// Packs the search kind into bit 0, the rotation into bits 1 to 32 and the form above them. Form
// 2, rotation 3 and kind 1 give 2 * 2^33 + 6 + 1. The kind must stay 0 or 1, or it would run into
// the rotation.
std::uint64_t TPlacementPass::DeadKey(TSearchKind kind) const {
  return (static_cast<std::uint64_t>(FShapes.Form(FIndex)) << 33) | (static_cast<std::uint64_t>(FA) << 1) | kind;
}

TBoundsD TPlacementPass::PointBounds(const TPointD& bottom_left) const {
  return TBoundsD{bottom_left.X, bottom_left.Y, bottom_left.X + (FB.MaxX - FB.MinX),
                  bottom_left.Y + (FB.MaxY - FB.MinY), FB.Valid};
}

bool TPlacementPass::OutsideRange(double x, double y) const {
  return x < FBorder - GeometryEpsilon || y < FBorder - GeometryEpsilon || x > FMaxX + GeometryEpsilon || y > FMaxY + GeometryEpsilon;
}

void TPlacementPass::AddCandidate(double ax, double ay) {
  FWork += kOfferWork;
  if (OutsideRange(ax, ay)) return;
  // The upper edges are excluded, so a point on the border between two cells belongs to one of
  // them only.
  if (ax < FCell.MinX || ax >= FCell.MaxX || ay < FCell.MinY || ay >= FCell.MaxY) return;
  // While a band is searched for any fitting position, offers are kept whatever their score.
  if (FFound && !FTestAll && ScoreBounds(PointBounds(TPointD{ax, ay})) >= FBestScore - kScoreTieTolerance) return;
  if (FCandidates.size() < kMaxCandidates) {
    FCandidates.push_back(TPointD{ax, ay});
  } else {
    // Records that offers were lost, so that the cell is not mistaken for one searched completely.
    FCapped = true;
  }
}

// The corners of the sheet's range, and for each placed part near the band the corners
// beside and above it and the corners of its holes, shrunk by the gap and the part's size.
void TPlacementPass::OfferAnchors() {
  // The sheet corners do not depend on placed parts, so they are offered only when the search does
  // not start from a later part.
  if (FNewFrom == 0) {
    AddCandidate(FBorder, FBorder);
    AddCandidate(FMaxX, FBorder);
    AddCandidate(FBorder, FMaxY);
    AddCandidate(FMaxX, FMaxY);
  }
  const double w = FB.MaxX - FB.MinX;
  const double h = FB.MaxY - FB.MinY;
  for (const std::int32_t l : FNear) {
    if (!IsNew(l)) continue;
    const TBoundsD& pb = FLayout.Item(l).Bounds;
    AddCandidate(pb.MaxX + FGap, FBorder);
    AddCandidate(FBorder, pb.MaxY + FGap);
    AddCandidate(pb.MaxX + FGap, pb.MinY);
    AddCandidate(pb.MinX, pb.MaxY + FGap);
    if (!FSettings.AllowInsideHoles) continue;
    const TPointD& t = FLayout.Item(l).Translation;
    for (const TBoundsD& local : FLayout.ShapeOf(l).HoleBounds) {
      const TBoundsD hb{local.MinX + t.X, local.MinY + t.Y, local.MaxX + t.X, local.MaxY + t.Y, true};
      // The rightmost and topmost bottom-left corner inside the hole. For a hole from 0 to 100,
      // gap 2 and a part 30 wide, x is 68, and the centred offer below is (0 + 68 + 2) / 2 = 35,
      // which leaves 35 on both sides.
      const double x = hb.MaxX - FGap - w;
      const double y = hb.MaxY - FGap - h;
      AddCandidate(hb.MinX + FGap, hb.MinY + FGap);
      AddCandidate(x, hb.MinY + FGap);
      AddCandidate(hb.MinX + FGap, y);
      AddCandidate(x, y);
      AddCandidate((hb.MinX + x + FGap) / 2, (hb.MinY + y + FGap) / 2);
    }
  }
}

// Returns true only if every candidate was dealt with; false means the work limit of this angle or
// the end of the search cut it short.
bool TPlacementPass::TryCandidates(bool limited) {
  std::sort(FCandidates.begin(), FCandidates.end(),
            [](const TPointD& a, const TPointD& b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); });
  bool have_previous = false;
  TPointD previous;
  for (const TPointD& p : FCandidates) {
    if (limited && FWork >= FAngleLimit) {
      FAnyLimited = true;
      return false;
    }
    if (have_previous && std::fabs(p.X - previous.X) < GeometryEpsilon && std::fabs(p.Y - previous.Y) < GeometryEpsilon) continue;
    previous = p;
    have_previous = true;
    TryPoint(p);
    if (FStopSearch) return false;
  }
  return true;
}

// Returns true only for a new best. While FTestAll is set, a position that fits but scores no
// better still returns false, yet it is added to FFitting.
bool TPlacementPass::TryPoint(const TPointD& bottom_left) {
  if (Expired()) return false;
  if (OutsideRange(bottom_left.X, bottom_left.Y)) return false;
  const TBoundsD bounds = PointBounds(bottom_left);
  const double score = ScoreBounds(bounds);
  const bool better = !FFound || score < FBestScore - kScoreTieTolerance;
  if (!better && !FTestAll) return false;
  const TPointD t{bottom_left.X - FB.MinX, bottom_left.Y - FB.MinY};
  RequireFinite(t.X, "DX");
  RequireFinite(t.Y, "DY");
  RequirePoint(TPointD{bounds.MinX, bounds.MinY});
  RequirePoint(TPointD{bounds.MaxX, bounds.MaxY});
  const std::uint64_t tests_before = FLayout.ExactTests();
  const bool collides = FLayout.Collides(*FShape, t, FGap);
  FWork += kTryWork + kTestWork * static_cast<double>(FLayout.ExactTests() - tests_before);
  if (collides) return false;
  if (FTestAll) FFitting.push_back(bottom_left);
  if (!better) return false;
  // The placed regions are built once, when the part is committed.
  FBestTranslation = t;
  FBestRotation = FA;
  FBestScore = score;
  FFound = true;
  return true;
}

// Does the bookkeeping of TryPoint without range or collision test, so the caller must pass only
// positions already known to fit.
void TPlacementPass::AcceptFitting(const TPointD& bottom_left) {
  FWork += kOfferWork;
  FFitting.push_back(bottom_left);
  const double score = ScoreBounds(PointBounds(bottom_left));
  if (FFound && score >= FBestScore - kScoreTieTolerance) return;
  FBestTranslation = TPointD{bottom_left.X - FB.MinX, bottom_left.Y - FB.MinY};
  FBestRotation = FA;
  FBestScore = score;
  FFound = true;
}

}  // namespace lumar::nest_detail

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/uNestPass.h"

namespace lumar::nest_detail {

namespace {
constexpr std::size_t kMaxCandidates = 8000;
constexpr double kRangeSlack = 1e-7;
}  // namespace

double TPlacementPass::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
}

void TPlacementPass::CheckCancel() const {
  if (FCancel && FCancel()) throw ENestCancelled(NestCancelledText);
}

bool TPlacementPass::Expired() {
  CheckCancel();
  if (Elapsed() >= FSettings.TimeLimitSeconds) {
    FStopSearch = true;
    return true;
  }
  return false;
}

bool TPlacementPass::ContactDeadline() const {
  CheckCancel();
  const double elapsed = Elapsed();
  return elapsed >= FSettings.TimeLimitSeconds || elapsed >= FAngleDeadline;
}

void TPlacementPass::SelectRotation() {
  FShape = &FShapes.Shape(FIndex, FA);
  FB = FShape->Bounds;
  FMaxX = FSettings.SheetWidth - FBorder - (FB.MaxX - FB.MinX);
  FMaxY = FSettings.SheetHeight - FBorder - (FB.MaxY - FB.MinY);
  FCandidates.clear();
}

double TPlacementPass::ScoreBounds(const TBoundsD& bounds) const {
  return std::max(FUsedHeight, bounds.MaxY) * (FSettings.SheetWidth + 1) + std::max(FUsedWidth, bounds.MaxX) +
         bounds.MinY * 1e-5 + bounds.MinX * 1e-8;
}

TBoundsD TPlacementPass::PointBounds(const TPointD& bottom_left) const {
  return TBoundsD{bottom_left.X, bottom_left.Y, bottom_left.X + (FB.MaxX - FB.MinX),
                  bottom_left.Y + (FB.MaxY - FB.MinY), FB.Valid};
}

bool TPlacementPass::OutsideRange(double x, double y) const {
  return x < FBorder - kRangeSlack || y < FBorder - kRangeSlack || x > FMaxX + kRangeSlack || y > FMaxY + kRangeSlack;
}

void TPlacementPass::AddCandidate(double ax, double ay) {
  if (OutsideRange(ax, ay)) return;
  if (FFound && ScoreBounds(PointBounds(TPointD{ax, ay})) >= FBestScore - 1e-7) return;
  if (FCandidates.size() < kMaxCandidates) FCandidates.push_back(TPointD{ax, ay});
}

void TPlacementPass::AddAnchors() {
  AddCandidate(FBorder, FBorder);
  AddCandidate(FMaxX, FBorder);
  AddCandidate(FBorder, FMaxY);
  AddCandidate(FMaxX, FMaxY);
  const double w = FB.MaxX - FB.MinX;
  const double h = FB.MaxY - FB.MinY;
  for (std::int32_t l = 0; l < FLayout.Count(); ++l) {
    const TBoundsD& pb = FLayout.Item(l).Bounds;
    AddCandidate(pb.MaxX + FGap, FBorder);
    AddCandidate(FBorder, pb.MaxY + FGap);
    AddCandidate(pb.MaxX + FGap, pb.MinY);
    AddCandidate(pb.MinX, pb.MaxY + FGap);
    if (!FSettings.AllowInsideHoles) continue;
    const TPointD& t = FLayout.Item(l).Translation;
    for (const TBoundsD& local : FLayout.ShapeOf(l).HoleBounds) {
      const TBoundsD hb{local.MinX + t.X, local.MinY + t.Y, local.MaxX + t.X, local.MaxY + t.Y, true};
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

void TPlacementPass::TryCandidates(bool limited) {
  std::sort(FCandidates.begin(), FCandidates.end(),
            [](const TPointD& a, const TPointD& b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); });
  bool have_previous = false;
  TPointD previous;
  for (const TPointD& p : FCandidates) {
    if (limited && Elapsed() >= FAngleDeadline) {
      FAnyLimited = true;
      return;
    }
    if (have_previous && std::fabs(p.X - previous.X) < 1e-7 && std::fabs(p.Y - previous.Y) < 1e-7) continue;
    previous = p;
    have_previous = true;
    TryPoint(p);
    if (FStopSearch) return;
  }
}

bool TPlacementPass::TryPoint(const TPointD& bottom_left) {
  if (Expired()) return false;
  if (OutsideRange(bottom_left.X, bottom_left.Y)) return false;
  const TBoundsD bounds = PointBounds(bottom_left);
  const double score = ScoreBounds(bounds);
  if (FFound && score >= FBestScore - 1e-7) return false;
  const TPointD t{bottom_left.X - FB.MinX, bottom_left.Y - FB.MinY};
  RequireFinite(t.X, "DX");
  RequireFinite(t.Y, "DY");
  RequirePoint(TPointD{bounds.MinX, bounds.MinY});
  RequirePoint(TPointD{bounds.MaxX, bounds.MaxY});
  if (FLayout.Collides(*FShape, t, FGap)) return false;
  // The placed regions are built once, when the part is committed.
  FBestTranslation = t;
  FBestRotation = FA;
  FBestScore = score;
  FFound = true;
  return true;
}

}  // namespace lumar::nest_detail

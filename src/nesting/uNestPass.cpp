#include "nesting/uNestPass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/uNestAudit.h"
#include "nesting/uNestContacts.h"

namespace lumar {

namespace nest_detail {

namespace {

// The exchange ordering every sort of the pass uses: it fixes the order of ties.
template <typename Before>
void ExchangeSort(std::vector<std::int32_t>& order, Before swap_needed) {
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (swap_needed(order[i], order[j])) std::swap(order[i], order[j]);
}

// cos and sin of d·45° for the eight contact directions.
const struct TDirections {
  TPointD Values[8];
  TDirections() {
    for (int d = 0; d < 8; ++d) {
      const double radians = d * 45.0 * M_PI / 180.0;
      Values[d] = TPointD{std::cos(radians), std::sin(radians)};
    }
  }
  const TPointD& operator[](int d) const { return Values[d]; }
} kDirections;

}  // namespace

TPlacementPass::TPlacementPass(const std::vector<TNestPart>& parts, const TNestShapes& shapes,
                               const TNestSettings& settings, const TNestCancel& cancel, const TNestProgress& progress,
                               int variant, TNestContactCache* contacts, int repair_pass, const TNestResult& seed,
                               const TNestPhaseProgress& phase_progress)
    : FParts(parts),
      FShapes(shapes),
      FSettings(settings),
      FCancel(cancel),
      FProgress(progress),
      FVariant(variant),
      FContacts(contacts),
      FRepairPass(repair_pass),
      FSeed(seed),
      FPhaseProgress(phase_progress),
      FStart(std::chrono::steady_clock::now()),
      FLayout(shapes, settings.SheetWidth, settings.SheetHeight) {}

void TPlacementPass::Prepare() {
  const std::size_t n = FParts.size();
  FSortAreas.resize(n);
  FOrder.resize(n);
  FDrop.assign(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const auto part = static_cast<std::int32_t>(i);
    const auto factor = [&](int weight, double span, double base) {
      return ((37 * static_cast<long long>(i) + 19 * weight) % 101) * span / 100 + base;
    };
    if (FVariant == 0) {
      FSortAreas[i] = FSettings.AllowInsideHoles ? RegionArea(FShapes.Envelope(part)) : RegionArea(FShapes.Local(part));
    } else if (FVariant == 4) {
      FSortAreas[i] = RegionArea(FShapes.Local(part)) * factor(4, 0.5, 0.75);
    } else {
      const TBoundsD b = RegionBounds(FShapes.Local(part));
      FSortAreas[i] = (b.MaxX - b.MinX) * (b.MaxY - b.MinY) * factor(6, 0.2, 0.9);
    }
    FOrder[i] = part;
  }
  ExchangeSort(FOrder, [&](std::int32_t a, std::int32_t b) { return FSortAreas[b] > FSortAreas[a]; });
}

void TPlacementPass::SeedRepair() {
  const auto& seed = FSeed.Placements;
  std::vector<std::int32_t> repair_order(seed.size());
  std::vector<TBoundsD> seed_bounds(seed.size());
  for (std::size_t i = 0; i < seed.size(); ++i) {
    repair_order[i] = static_cast<std::int32_t>(i);
    seed_bounds[i] = RegionBounds(seed[i].Geometry);
  }
  ExchangeSort(repair_order, [&](std::int32_t a, std::int32_t b) {
    const TBoundsD& bi = seed_bounds[a];
    const TBoundsD& bj = seed_bounds[b];
    switch (FRepairPass) {
      case 1: return false;
      case 2: return bj.MaxY > bi.MaxY;
      case 3: return bj.MaxX > bi.MaxX;
      default: return bi.MinY > bj.MinY;
    }
  });
  std::size_t drop_count = std::min(seed.size(), std::max<std::size_t>(5 * FSeed.Unplaced.size(), 8));
  if (FRepairPass == 1) drop_count = 0;
  for (std::size_t i = 0; i < drop_count; ++i) FDrop[seed[repair_order[i]].PartIndex] = true;

  for (const TNestPlacement& placement : seed)
    if (!FDrop[placement.PartIndex])
      AddPlaced(placement.PartIndex, FShapes.RotationOf(placement.Angle), placement.Translation);
  FPending = FSeed.Unplaced;
  for (const std::int32_t index : FOrder)
    if (FDrop[index]) FPending.push_back(index);
}

void TPlacementPass::OfferVertexContacts() {
  const std::int32_t placed_count = FLayout.Count();
  for (std::int32_t j = 0; j < placed_count; ++j) {
    if (Elapsed() >= FAngleDeadline) return;
    const TLayoutItem& placed = FLayout.Item(j);
    const TBoundsD& pb = placed.Bounds;
    for (std::int32_t k = 0; k < placed_count; ++k) {
      AddCandidate(pb.MaxX + FGap, FLayout.Item(k).Bounds.MinY);
      AddCandidate(FLayout.Item(k).Bounds.MinX, pb.MaxY + FGap);
    }
    const TPointD& t = placed.Translation;
    for (const TPolygonContour& ca : FLayout.ShapeOf(j).Solid().Contours) {
      const auto& pa = ca.Polygon.Points;
      const std::size_t s = std::max<std::size_t>(1, pa.size() / 8);
      for (const TPolygonContour& cb : FShape->Solid().Contours) {
        const auto& qa = cb.Polygon.Points;
        const std::size_t step = std::max<std::size_t>(1, qa.size() / 8);
        for (std::size_t pi = 0; pi < pa.size(); pi += s) {
          const TPointD p{pa[pi].X + t.X, pa[pi].Y + t.Y};
          for (std::size_t qi = 0; qi < qa.size(); qi += step) {
            const TPointD& q = qa[qi];
            for (int d = 0; d < 8; ++d)
              AddCandidate(p.X - q.X + FB.MinX + kDirections[d].X * FGap, p.Y - q.Y + FB.MinY + kDirections[d].Y * FGap);
          }
        }
      }
    }
  }
}

void TPlacementPass::GridSearch() {
  for (double y = FBorder; y <= FMaxY + 1e-7 && !FStopSearch && !FFound; y += FSettings.SearchStep) {
    for (double x = FBorder; x <= FMaxX + 1e-7 && !FStopSearch && !FFound; x += FSettings.SearchStep) {
      if (Elapsed() >= FAngleDeadline) {
        FAnyLimited = true;
        break;
      }
      TryPoint(TPointD{x, y});
    }
    if (Elapsed() >= FAngleDeadline) return;
  }
}

void TPlacementPass::Commit() { AddPlaced(FIndex, FBestRotation, FBestTranslation); }

void TPlacementPass::AddPlaced(std::int32_t part, std::int32_t rotation, const TPointD& translation) {
  const std::int32_t id = FLayout.Add(part, rotation, translation);
  TNestPlacement placed;
  placed.PartIndex = part;
  placed.Angle = FShapes.AngleOf(rotation);
  placed.Translation = translation;
  FPlaced.push_back(std::move(placed));
  const TBoundsD& b = FLayout.Item(id).Bounds;
  FUsedWidth = std::max(FUsedWidth, b.MaxX);
  FUsedHeight = std::max(FUsedHeight, b.MaxY);
}

void TPlacementPass::PlacePart(std::size_t position, std::size_t pending_count) {
  FFound = false;
  FBestScore = std::numeric_limits<double>::max();
  const std::int32_t n = FShapes.RotationCount();

  for (FA = 0; FA < n; ++FA) {
    if (Expired()) break;
    SelectRotation();
    AddAnchors();
    TryCandidates(false);
  }

  const double t0 = Elapsed();
  double share = 0.65 * (FSettings.TimeLimitSeconds - Elapsed()) / static_cast<double>(pending_count - position);
  if (share < 0.02) share = 0.02;
  FDetailDeadline = std::min(t0 + std::min(share, 0.08), FSettings.TimeLimitSeconds);
  if (FVariant >= 4) FDetailDeadline = FSettings.TimeLimitSeconds;

  for (FA = 0; FA < n; ++FA) {
    if (Expired()) break;
    const double elapsed = Elapsed();
    if (elapsed >= FDetailDeadline) {
      FAnyLimited = true;
      break;
    }
    FAngleDeadline = FVariant >= 4 ? FSettings.TimeLimitSeconds : elapsed + (FDetailDeadline - elapsed) / (n - FA);
    SelectRotation();
    if (FBorder > FMaxX || FBorder > FMaxY) continue;
    if (FVariant >= 4) {
      const TNestCancel deadline = [this] { return ContactDeadline(); };
      for (const TPointD& p : FContacts->Candidates(FIndex, FA, FPlaced, FB, FSettings, deadline))
        AddCandidate(p.X, p.Y);
      TryCandidates(false);
    } else {
      OfferVertexContacts();
      TryCandidates(true);
      if (!FFound) GridSearch();
    }
  }
}

TNestResult TPlacementPass::Run() {
  ValidateNestSettings(FSettings);
  TNestResult result;
  result.Settings = FSettings;
  result.TotalCount = static_cast<std::int32_t>(FParts.size());
  FGap = FSettings.Clearance + 2 * FSettings.FlattenTolerance + 1e-5;
  FBorder = FSettings.BorderGap + FSettings.FlattenTolerance;

  CheckCancel();
  Prepare();
  FPending = FOrder;
  if (FRepairPass > 0) SeedRepair();

  for (int pass = 0;;) {
    const std::int32_t count_before = FLayout.Count();
    FMissing.clear();
    for (std::size_t i = 0; i < FPending.size(); ++i) {
      FIndex = FPending[i];
      PlacePart(i, FPending.size());
      if (FFound) {
        Commit();
      } else {
        FMissing.push_back(FIndex);
      }
      if (FProgress) FProgress(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(FPending.size()));
      if (FStopSearch) {
        FMissing.insert(FMissing.end(), FPending.begin() + static_cast<std::ptrdiff_t>(i) + 1, FPending.end());
        break;
      }
    }
    if (FStopSearch || FMissing.empty() || FLayout.Count() == count_before) break;
    FPending = FMissing;
    if (++pass >= 2) break;
  }

  result.Placements = FLayout.Placements();
  result.Unplaced = FMissing;
  result.TimeLimitReached = FStopSearch;
  result.PartBudgetReached = FAnyLimited && !result.Unplaced.empty();
  double area = 0;
  for (const TNestPlacement& p : result.Placements) area += RegionArea(p.Geometry);
  result.UsagePercent = 100 * area / (FSettings.SheetWidth * FSettings.SheetHeight);
  CheckCancel();
  if (FPhaseProgress) FPhaseProgress(npValidation);
  ValidateNestResult(FParts, result);
  CheckCancel();
  result.ElapsedSeconds = Elapsed();
  return result;
}

}  // namespace nest_detail

TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                              const TNestSettings& Settings, const TNestCancel& Cancel, const TNestProgress& Progress,
                              int Variant, TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress) {
  return nest_detail::TPlacementPass(Parts, Shapes, Settings, Cancel, Progress, Variant, Contacts, RepairPass, Seed,
                                     PhaseProgress)
      .Run();
}

TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                              const TNestCancel& Cancel, const TNestProgress& Progress, int Variant,
                              TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress) {
  ValidateNestSettings(Settings);
  const TNestShapes shapes(Parts, Settings, Cancel);
  return CalculateNestPass(Parts, shapes, Settings, Cancel, Progress, Variant, Contacts, RepairPass, Seed,
                           PhaseProgress);
}

}  // namespace lumar

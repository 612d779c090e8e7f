#include "nesting/internal/uNestPass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/uNestAudit.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestPlacementPass.h"
#include "nesting/uNestSheets.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar {

namespace nest_detail {

namespace {

// mm the windows of neighbours reach past the gap, so a part just a gap away is still found.
constexpr double kNeighbourSlackMM = 1e-6;
// mm the reach of a part and the window of contact candidates go past the gaps: far above the
// rounding of the positions they are compared with.
constexpr double kReachSlackMM = 1e-3;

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

constexpr std::int32_t kMaxCells = 64;  // a side
// Refusals in a row after which a job with more sheets to open closes a sheet.
constexpr std::int32_t kClosingStreak = 40;

}  // namespace

TPlacementPass::TPlacementPass(const std::vector<TNestPart>& parts, const TNestShapes& shapes,
                               const TNestSettings& settings, const TNestCancel& cancel, const TNestProgress& progress,
                               int variant, TNestContactCache* contacts, int repair_pass, const TNestResult& seed,
                               const TNestPhaseProgress& phase_progress, const TPassClock& clock)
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
      FClock(clock),
      FStart(std::chrono::steady_clock::now()),
      FLayout(shapes, settings.SheetWidth, settings.SheetHeight) {}

void TPlacementPass::Prepare() {
  const std::size_t n = FParts.size();
  FSortAreas.resize(n);
  FOrder.resize(n);
  FDrop.assign(n, false);
  std::vector<double> sizes;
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
    sizes.push_back(FShapes.Diameter(part));
    FReach = std::max(FReach, FShapes.Diameter(part));
  }
  ExchangeSort(FOrder, [&](std::int32_t a, std::int32_t b) { return FSortAreas[b] > FSortAreas[a]; });

  // Cells about one typical part across.
  double typical = FSettings.SheetHeight;
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    typical = sizes[sizes.size() / 2];
  }
  FCellHeight = std::max({typical, FSettings.SheetHeight / kMaxCells, 1e-3});
  FCellWidth = std::max({typical, FSettings.SheetWidth / kMaxCells, 1e-3});
  FRows = std::clamp(static_cast<std::int32_t>(std::ceil(FSettings.SheetHeight / FCellHeight)), 1, kMaxCells);
  FColumns = std::clamp(static_cast<std::int32_t>(std::ceil(FSettings.SheetWidth / FCellWidth)), 1, kMaxCells);
  FMemos.assign(static_cast<std::size_t>(FRows) * FColumns, {});
  FCellChange.assign(static_cast<std::size_t>(FRows) * FColumns, 0);
  FRowChange.assign(static_cast<std::size_t>(FRows), 0);
  FRowDead.assign(static_cast<std::size_t>(FRows), {});
  // A part matters to the positions of any part, at any rotation, up to its own size turned
  // by 45° and every gap away.
  const double contact_gap = FContacts ? FContacts->Gap() : 0;
  FReach = FReach * std::numbers::sqrt2 + std::max(FGap, contact_gap) + kReachSlackMM;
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

void TPlacementPass::NearCell(const TBoundsD& box) {
  FNear.clear();
  FLayout.AnyNear(box, 0, [&](std::int32_t id) {
    const TBoundsD& b = FLayout.Item(id).Bounds;
    if (b.MaxX >= box.MinX && b.MinX <= box.MaxX && b.MaxY >= box.MinY && b.MinY <= box.MaxY) FNear.push_back(id);
    return false;
  });
  std::sort(FNear.begin(), FNear.end());
}

// Vertex-to-vertex contacts with the placed parts near the cell, and the corners that line
// the part up with a neighbour's side.
void TPlacementPass::OfferVertexContacts() {
  const double w = FB.MaxX - FB.MinX;
  const double h = FB.MaxY - FB.MinY;
  NearCell(TBoundsD{FCell.MinX - FGap, FCell.MinY - FGap, FCell.MaxX + w + FGap, FCell.MaxY + h + FGap, true});
  for (const std::int32_t j : FNear) {
    const TLayoutItem& placed = FLayout.Item(j);
    const TBoundsD& pb = placed.Bounds;
    FNeighbours.clear();
    if (!IsNew(j) && FNear.back() < FNewFrom) continue;
    const TBoundsD reach{pb.MinX - w, pb.MinY - h, pb.MaxX + w, pb.MaxY + h, true};
    FLayout.AnyNear(reach, FGap, [&](std::int32_t k) {
      FNeighbours.push_back(k);
      return false;
    });
    std::sort(FNeighbours.begin(), FNeighbours.end());
    for (const std::int32_t k : FNeighbours) {
      if (!IsNew(j) && !IsNew(k)) continue;
      AddCandidate(pb.MaxX + FGap, FLayout.Item(k).Bounds.MinY);
      AddCandidate(FLayout.Item(k).Bounds.MinX, pb.MaxY + FGap);
    }
    if (!IsNew(j)) continue;
    // Contacts with the outline of the placed part, and with those of its holes that could
    // hold the part; the part touches with its own outline.
    const TPointD& t = placed.Translation;
    for (const TPolygonContour& ca : FLayout.ShapeOf(j).Solid().Contours) {
      if (ca.IsHole) {
        const TBoundsD hb = PolygonBounds(ca.Polygon);
        if (hb.MaxX - hb.MinX < w + 2 * FGap || hb.MaxY - hb.MinY < h + 2 * FGap) continue;
      }
      const auto& pa = ca.Polygon.Points;
      const std::size_t s = std::max<std::size_t>(1, pa.size() / 8);
      for (const TPolygonContour& cb : FShape->Solid().Contours) {
        if (cb.Depth != 0) continue;
        const auto& qa = cb.Polygon.Points;
        const std::size_t step = std::max<std::size_t>(1, qa.size() / 8);
        for (std::size_t pi = 0; pi < pa.size(); pi += s) {
          const TPointD p{pa[pi].X + t.X, pa[pi].Y + t.Y};
          // Every contact at this vertex puts the part's corner within its size and the gap of
          // it: none lands in the cell when that box misses it.
          if (p.X + FGap < FCell.MinX || p.X - w - FGap >= FCell.MaxX || p.Y + FGap < FCell.MinY ||
              p.Y - h - FGap >= FCell.MaxY)
            continue;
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

// The vertices of the cell's free region for the part's reference point, from the contact
// cache, with the forbidden regions of the placed parts that can reach the cell. Only the
// vertices that new parts' regions can have made count.
void TPlacementPass::OfferContactRegions() {
  const double w = FB.MaxX - FB.MinX;
  const double h = FB.MaxY - FB.MinY;
  const double reach = FContacts->Gap() + kReachSlackMM;
  NearCell(TBoundsD{FCell.MinX - reach, FCell.MinY - reach, FCell.MaxX + w + reach, FCell.MaxY + h + reach, true});
  if (FNear.empty() ? FNewFrom > 0 : FNear.back() < FNewFrom) return;
  FContactMark = FContacts->Work();
  const TNestCancel deadline = [this] { return ContactDeadline(); };
  const std::vector<TPointD> points = FContacts->Candidates(FIndex, FA, FPlaced, FNear, FB, FSettings, deadline, FCell);
  FWork += kContactWork * (FContacts->Work() - FContactMark);
  for (const TPointD& p : points) {
    bool fresh = FNewFrom == 0;
    for (auto it = FNear.rbegin(); !fresh && it != FNear.rend() && IsNew(*it); ++it) {
      const TBoundsD& b = FLayout.Item(*it).Bounds;
      fresh = p.X >= b.MinX - w - reach && p.X <= b.MaxX + reach && p.Y >= b.MinY - h - reach && p.Y <= b.MaxY + reach;
    }
    if (fresh) AddCandidate(p.X, p.Y);
  }
}

// The positions that fitted when the cell was last searched still fit unless a part placed
// since then came near them: those are tested again, the others only scored.
void TPlacementPass::RecallFitting(const std::vector<TPointD>& fitting) {
  const double w = FB.MaxX - FB.MinX;
  const double h = FB.MaxY - FB.MinY;
  const double reach = FGap + kNeighbourSlackMM;
  for (const TPointD& p : fitting) {
    bool near_new = false;
    for (std::int32_t id = FNewFrom; id < FLayout.Count() && !near_new; ++id) {
      const TBoundsD& b = FLayout.Item(id).Bounds;
      near_new = p.X >= b.MinX - w - reach && p.X <= b.MaxX + reach && p.Y >= b.MinY - h - reach && p.Y <= b.MaxY + reach;
    }
    if (near_new) {
      AddCandidate(p.X, p.Y);
    } else {
      AcceptFitting(p);
    }
  }
}

void TPlacementPass::SearchCells(TSearchKind kind, bool limited) {
  const std::uint64_t key = DeadKey(kind);
  const double infinity = std::numeric_limits<double>::infinity();
  for (std::int32_t row = 0; row < FRows; ++row) {
    const double low = row == 0 ? -infinity : row * FCellHeight;
    const double high = row + 1 == FRows ? infinity : (row + 1) * FCellHeight;
    if (low > FMaxY + GeometryEpsilon) break;
    const double lowest_y = std::max(low, FBorder - GeometryEpsilon);
    if (FFound && LowestScoreFrom(FBorder - GeometryEpsilon, lowest_y) >= FBestScore - kScoreTieTolerance) break;
    // A row where nothing fitted, and no part has come near since.
    if (const auto dead = FRowDead[row].find(key); dead != FRowDead[row].end() && dead->second >= FRowChange[row])
      continue;
    bool row_dead = true;
    for (std::int32_t column = 0; column < FColumns; ++column) {
      const double left = column == 0 ? -infinity : column * FCellWidth;
      const double right = column + 1 == FColumns ? infinity : (column + 1) * FCellWidth;
      if (left > FMaxX + GeometryEpsilon) break;
      if (FFound && LowestScoreFrom(std::max(left, FBorder - GeometryEpsilon), lowest_y) >= FBestScore - kScoreTieTolerance) {
        row_dead = false;
        continue;
      }
      const std::size_t cell = static_cast<std::size_t>(row) * FColumns + column;
      auto& memos = FMemos[cell];
      TCellMemo* memo = nullptr;
      if (const auto known = memos.find(key); known != memos.end()) memo = &known->second;
      if (memo && memo->Mark >= FCellChange[cell]) {
        // Nothing came near since the last search: what fitted still fits, the rest collides.
        for (const TPointD& p : memo->Fitting) AcceptFitting(p);
        if (!memo->Fitting.empty()) row_dead = false;
        FFitting.clear();
        continue;
      }
      // A cell once begun is searched to the end, so what it found out is known for good.
      if (limited && FWork >= FAngleLimit) {
        FAnyLimited = true;
        return EndCells();
      }
      FNewFrom = memo ? memo->Mark : 0;
      FCell = TBoundsD{left, low, right, high, true};
      FCandidates.clear();
      FFitting.clear();
      FCapped = false;
      FTestAll = true;
      if (memo) RecallFitting(memo->Fitting);
      if (kind == skAnchors) {
        NearCell(TBoundsD{std::max(left, FBorder) - FGap - kNeighbourSlackMM,
                          std::max(low, FBorder) - FGap - kNeighbourSlackMM,
                          std::min(right, FSettings.SheetWidth) + kNeighbourSlackMM,
                          std::min(high, FSettings.SheetHeight) + kNeighbourSlackMM, true});
        OfferAnchors();
      } else if (FVariant >= 4) {
        OfferContactRegions();
      } else {
        OfferVertexContacts();
      }
      const bool complete = TryCandidates(false) && !FCapped;
      FTestAll = false;
      if (FStopSearch) return EndCells();
      if (complete) {
        TCellMemo& kept = memo ? *memo : memos[key];
        kept.Mark = FLayout.Count();
        kept.Fitting = FFitting;
        if (!FFitting.empty()) row_dead = false;
      } else {
        row_dead = false;
      }
    }
    if (row_dead) FRowDead[row][key] = FLayout.Count();
  }
  EndCells();
}

void TPlacementPass::EndCells() {
  const double infinity = std::numeric_limits<double>::infinity();
  FCell = TBoundsD{-infinity, -infinity, infinity, infinity, true};
}

void TPlacementPass::GridSearch() {
  for (double y = FBorder; y <= FMaxY + GeometryEpsilon && !FStopSearch && !FFound; y += FSettings.SearchStep) {
    for (double x = FBorder; x <= FMaxX + GeometryEpsilon && !FStopSearch && !FFound; x += FSettings.SearchStep) {
      if (FWork >= FAngleLimit) {
        FAnyLimited = true;
        break;
      }
      TryPoint(TPointD{x, y});
    }
    if (FWork >= FAngleLimit) return;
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
  // The cells whose positions the new part may block or add to.
  const auto column = [&](double x) { return std::clamp(static_cast<std::int32_t>(std::floor(x / FCellWidth)), 0, FColumns - 1); };
  const auto row = [&](double y) { return std::clamp(static_cast<std::int32_t>(std::floor(y / FCellHeight)), 0, FRows - 1); };
  const std::int32_t count = FLayout.Count();
  for (std::int32_t r = row(b.MinY - FReach); r <= row(b.MaxY + FReach); ++r) {
    FRowChange[r] = count;
    for (std::int32_t c = column(b.MinX - FReach); c <= column(b.MaxX + FReach); ++c)
      FCellChange[static_cast<std::size_t>(r) * FColumns + c] = count;
  }
}

void TPlacementPass::PlacePart(std::size_t position, std::size_t pending_count) {
  FFound = false;
  FBestScore = std::numeric_limits<double>::max();
  const std::int32_t n = FShapes.RotationCount();

  for (FA = 0; FA < n; ++FA) {
    if (Expired()) break;
    if (!FShapes.Allows(FIndex, FA)) continue;
    SelectRotation();
    if (FBorder > FMaxX || FBorder > FMaxY) continue;
    SearchCells(skAnchors, false);
  }

  // The detail search of a fast-run part gets at most 0.08 s of work and a fair share of 65 %
  // of what is left; the contact runs may use the whole pass.
  const double spent = Spent();
  double share = 0.65 * (FSettings.TimeLimitSeconds - spent) / static_cast<double>(pending_count - position);
  if (share < 0.02) share = 0.02;
  FDetailLimit = std::min(spent + std::min(share, 0.08), FSettings.TimeLimitSeconds) * PassWorkPerSecond;
  if (FVariant >= 4) FDetailLimit = FWorkLimit;

  for (FA = 0; FA < n; ++FA) {
    if (Expired()) break;
    if (FWork >= FDetailLimit) {
      FAnyLimited = true;
      break;
    }
    if (!FShapes.Allows(FIndex, FA)) continue;
    FAngleLimit = FVariant >= 4 ? FWorkLimit : FWork + (FDetailLimit - FWork) / (n - FA);
    SelectRotation();
    if (FBorder > FMaxX || FBorder > FMaxY) continue;
    SearchCells(skContacts, FVariant == 0);
    if (FVariant == 0 && !FFound && !FStopSearch) { GridSearch(); }
  }
}

void TPlacementPass::FillSheet(std::vector<std::int32_t>& NeverFit) {
  // With more sheets to open, a sheet is given up sooner: the parts it refuses go to the next
  // one instead of a second round here, a part whose form and rotation rule this sheet has
  // refused after a full search is not searched again (parts are only added, so it would be
  // refused again), and after kClosingStreak refusals in a row the sheet takes no more.
  const bool more_sheets = FSettings.SheetLimit > 1;
  std::unordered_set<std::int32_t> refused_forms;
  std::int32_t streak = 0;
  for (int pass = 0;;) {
    const std::int32_t count_before = FLayout.Count();
    FMissing.clear();
    for (std::size_t i = 0; i < FPending.size(); ++i) {
      FIndex = FPending[i];
      const bool empty_sheet = FLayout.Count() == 0;
      const std::int32_t form = FShapes.Form(FIndex) * kPartRotationsCount + FParts[FIndex].Rotations;
      if (more_sheets && (streak >= kClosingStreak || refused_forms.count(form))) {
        FMissing.push_back(FIndex);
        continue;
      }
      const bool limited_before = FAnyLimited;
      FAnyLimited = false;
      PlacePart(i, FPending.size());
      const bool limited = FAnyLimited;
      FAnyLimited = FAnyLimited || limited_before;
      if (FFound) {
        Commit();
        streak = 0;
      } else if (empty_sheet && more_sheets && !FStopSearch) {
        NeverFit.push_back(FIndex);
      } else {
        FMissing.push_back(FIndex);
        ++streak;
        if (!limited && !FStopSearch) refused_forms.insert(form);
      }
      if (FProgress) FProgress(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(FPending.size()));
      if (FStopSearch) {
        FMissing.insert(FMissing.end(), FPending.begin() + static_cast<std::ptrdiff_t>(i) + 1, FPending.end());
        break;
      }
    }
    if (FStopSearch || FMissing.empty() || FLayout.Count() == count_before || more_sheets) break;
    FPending = FMissing;
    if (++pass >= 2) break;
  }
}

void TPlacementPass::OpenSheet() {
  FLayout = TNestLayout(FShapes, FSettings.SheetWidth, FSettings.SheetHeight);
  FPlaced.clear();
  FUsedWidth = 0;
  FUsedHeight = 0;
  for (auto& memos : FMemos) memos.clear();
  std::fill(FCellChange.begin(), FCellChange.end(), 0);
  std::fill(FRowChange.begin(), FRowChange.end(), 0);
  for (auto& dead : FRowDead) dead.clear();
  FNewFrom = 0;
}

TNestResult TPlacementPass::Run() {
  ValidateNestSettings(FSettings);
  TNestResult result;
  result.Settings = FSettings;
  result.TotalCount = static_cast<std::int32_t>(FParts.size());
  FGap = WidenedGap(FSettings);
  FBorder = FlattenedBorder(FSettings);
  FWorkLimit = FSettings.TimeLimitSeconds * PassWorkPerSecond;
  EndCells();

  CheckCancel();
  Prepare();
  FPending = FOrder;
  if (FRepairPass > 0) SeedRepair();

  // Each sheet takes what it can of the parts still pending, in their order; the parts that
  // fitted on none of the sheets so far open the next one. A part that does not fit on an
  // empty sheet fits on none: it stays out without opening more.
  std::vector<std::int32_t> never_fit;
  for (std::int32_t sheet = 0;; ++sheet) {
    FillSheet(never_fit);
    for (TNestPlacement& placed : FLayout.Placements()) {
      placed.Sheet = sheet;
      result.Placements.push_back(std::move(placed));
    }
    if (FStopSearch || FMissing.empty() || FLayout.Count() == 0 || sheet + 1 >= FSettings.SheetLimit) break;
    FPending = FMissing;
    OpenSheet();
  }
  result.Unplaced = FMissing;
  result.Unplaced.insert(result.Unplaced.end(), never_fit.begin(), never_fit.end());
  result.TimeLimitReached = FStopSearch;
  result.PartBudgetReached = FAnyLimited && !result.Unplaced.empty();
  result.UsagePercent = LayoutUsagePercent(result);
  CheckCancel();
  if (FPhaseProgress) FPhaseProgress(npValidation);
  ValidateNestResult(FParts, result);
  CheckCancel();
  result.ElapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  return result;
}

}  // namespace nest_detail

TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                              const TNestSettings& Settings, const TNestCancel& Cancel, const TNestProgress& Progress,
                              int Variant, TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress, TPassClock& Clock) {
  nest_detail::TPlacementPass pass(Parts, Shapes, Settings, Cancel, Progress, Variant, Contacts, RepairPass, Seed,
                                   PhaseProgress, Clock);
  TNestResult result = pass.Run();
  Clock.Work = pass.Spent();
  return result;
}

TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                              const TNestCancel& Cancel, const TNestProgress& Progress, int Variant,
                              TNestContactCache* Contacts, int RepairPass, const TNestResult& Seed,
                              const TNestPhaseProgress& PhaseProgress) {
  ValidateNestSettings(Settings);
  const auto start = std::chrono::steady_clock::now();
  TPassClock clock;
  clock.Clock = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  clock.Deadline = Settings.TimeLimitSeconds;
  const TNestShapes shapes(Parts, Settings, Cancel);
  return CalculateNestPass(Parts, shapes, Settings, Cancel, Progress, Variant, Contacts, RepairPass, Seed,
                           PhaseProgress, clock);
}

}  // namespace lumar

#include "nesting/internal/uNestPass.h"

#include <algorithm>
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

// The exchange ordering every sort of the pass uses: it fixes the order of ties.
template <typename Before>
void ExchangeSort(std::vector<std::int32_t>& order, Before swap_needed) {
  // Not a stable sort: sorting areas 1, 1, 2 downwards swaps the first with the last and so
  // reverses the two equal parts. A library sort could order ties differently and thus change the
  // layouts.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (swap_needed(order[i], order[j])) std::swap(order[i], order[j]);
}

// Refusals in a row after which a job with more sheets to open closes a sheet.
constexpr std::int32_t kClosingStreak = 40;

}  // namespace

TPlacementPass::TPlacementPass(const TPassJob& Job, TPassVariant Variant, TNestContactCache* Contacts,
                               int RepairPass, const TNestResult& Seed)
    : FParts(Job.Parts),
      FShapes(Job.Shapes),
      FSettings(Job.Settings),
      FProgress(Job.Progress),
      FPhaseProgress(Job.PhaseProgress),
      FVariant(VariantRule(Variant)),
      FContacts(Contacts),
      FRepairPass(RepairPass),
      FSeed(Seed),
      FStart(std::chrono::steady_clock::now()),
      FWork(Job.Cancel, Job.Clock, Job.Settings.TimeLimitSeconds * PassWorkPerSecond),
      FLayout(Job.Shapes, Job.Settings.SheetWidth, Job.Settings.SheetHeight) {}

void TPlacementPass::Prepare() {
  const std::size_t n = FParts.size();
  std::vector<double> sort_keys(n);
  FOrder.resize(n);
  double largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto part = static_cast<std::int32_t>(i);
    double measure = 0;
    switch (FVariant.Measure) {
      case TSortMeasure::Area:
        measure = FSettings.AllowInsideHoles ? RegionArea(FShapes.Envelope(part)) : RegionArea(FShapes.Local(part));
        break;
      case TSortMeasure::NetArea: measure = RegionArea(FShapes.Local(part)); break;
      case TSortMeasure::BoxArea: {
        const TBoundsD b = RegionBounds(FShapes.Local(part));
        measure = (b.MaxX - b.MinX) * (b.MaxY - b.MinY);
        break;
      }
    }
    sort_keys[i] = measure * FVariant.Shuffle(i);
    FOrder[i] = part;
    largest = std::max(largest, FShapes.Diameter(part));
  }
  ExchangeSort(FOrder, [&](std::int32_t a, std::int32_t b) { return sort_keys[b] > sort_keys[a]; });

  // A part matters to the positions of any part, at any rotation, up to its own size turned
  // by 45° and every gap away.
  const double contact_gap = FContacts ? FContacts->Gap() : 0;
  const double reach = largest * std::numbers::sqrt2 + std::max(FGap, contact_gap) + kReachSlackMM;
  // Cells about one typical part across.
  FMemos.Reset(FSettings.SheetWidth, FSettings.SheetHeight, TypicalPartSize(FShapes, FSettings.SheetHeight), reach);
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
  std::vector<bool> drop(FParts.size(), false);
  for (std::size_t i = 0; i < drop_count; ++i) drop[seed[repair_order[i]].PartIndex] = true;

  for (const TNestPlacement& placement : seed)
    if (!drop[placement.PartIndex])
      FLayout.Add(placement.PartIndex, FShapes.RotationOf(placement.Angle), placement.Translation);
  FPending = FSeed.Unplaced;
  for (const std::int32_t index : FOrder)
    if (drop[index]) FPending.push_back(index);
}

TPlacementPass::TPartResult TPlacementPass::PlacePart(std::int32_t Part, std::size_t Position,
                                                      std::size_t PendingCount) {
  TPartResult result;
  const TSearchContext context{FShapes, FSettings, FLayout, FMemos, FContacts, FWork, FGap, FBorder};
  const auto search = [&](const TRotationQuery& query) {
    const TRotationResult found = SearchRotation(context, FScratch, query);
    result.Best = found.Best;
    result.Limited = result.Limited || found.Limited;
  };
  const std::int32_t n = FShapes.RotationCount();

  for (std::int32_t rotation = 0; rotation < n; ++rotation) {
    if (FWork.Expired()) break;
    if (!FShapes.Allows(Part, rotation)) continue;
    TRotationQuery anchors;
    anchors.Part = Part;
    anchors.Rotation = rotation;
    anchors.Source = TPositionSource::Anchors;
    anchors.Beat = result.Best;
    search(anchors);
  }

  // The detail search of a fast-run part gets at most 0.08 s of work and a fair share of 65 %
  // of what is left; the contact runs may use the whole pass.
  const double spent = Spent();
  double share = 0.65 * (FSettings.TimeLimitSeconds - spent) / static_cast<double>(PendingCount - Position);
  if (share < 0.02) share = 0.02;
  double detail_limit = std::min(spent + std::min(share, 0.08), FSettings.TimeLimitSeconds) * PassWorkPerSecond;
  if (FVariant.UsesContacts) detail_limit = FWork.Limit();

  for (std::int32_t rotation = 0; rotation < n; ++rotation) {
    if (FWork.Expired()) break;
    if (FWork.Done() >= detail_limit) {
      result.Limited = true;
      break;
    }
    if (!FShapes.Allows(Part, rotation)) continue;
    TRotationQuery contacts;
    contacts.Part = Part;
    contacts.Rotation = rotation;
    contacts.Source = FVariant.UsesContacts ? TPositionSource::ContactRegions : TPositionSource::VertexContacts;
    // The fast run shares what is left of the detail budget equally among the rotations left.
    contacts.WorkLimit =
        FVariant.UsesContacts ? FWork.Limit() : FWork.Done() + (detail_limit - FWork.Done()) / (n - rotation);
    contacts.CellsLimited = !FVariant.UsesContacts;
    contacts.GridFallback = !FVariant.UsesContacts;
    contacts.Beat = result.Best;
    search(contacts);
  }
  return result;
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
      const std::int32_t part = FPending[i];
      const bool empty_sheet = FLayout.Count() == 0;
      const std::int32_t form = FShapes.Form(part) * kPartRotationsCount + FParts[part].Rotations;
      if (more_sheets && (streak >= kClosingStreak || refused_forms.count(form))) {
        FMissing.push_back(part);
        continue;
      }
      const TPartResult placed = PlacePart(part, i, FPending.size());
      FAnyLimited = FAnyLimited || placed.Limited;
      if (placed.Best.Found) {
        FLayout.Add(part, placed.Best.Rotation, placed.Best.Translation);
        streak = 0;
      } else if (empty_sheet && more_sheets && !FWork.Stopped()) {
        NeverFit.push_back(part);
      } else {
        FMissing.push_back(part);
        ++streak;
        if (!placed.Limited && !FWork.Stopped()) refused_forms.insert(form);
      }
      if (FProgress) FProgress(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(FPending.size()));
      if (FWork.Stopped()) {
        FMissing.insert(FMissing.end(), FPending.begin() + static_cast<std::ptrdiff_t>(i) + 1, FPending.end());
        break;
      }
    }
    if (FWork.Stopped() || FMissing.empty() || FLayout.Count() == count_before || more_sheets) break;
    FPending = FMissing;
    if (++pass >= 2) break;
  }
}

void TPlacementPass::OpenSheet() {
  FLayout = TNestLayout(FShapes, FSettings.SheetWidth, FSettings.SheetHeight);
  FMemos.Clear(FLayout);
}

TNestResult TPlacementPass::Run() {
  ValidateNestSettings(FSettings);
  TNestResult result;
  result.Settings = FSettings;
  result.TotalCount = static_cast<std::int32_t>(FParts.size());
  FGap = WidenedGap(FSettings);
  FBorder = FlattenedBorder(FSettings);

  FWork.CheckCancel();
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
    if (FWork.Stopped() || FMissing.empty() || FLayout.Count() == 0 || sheet + 1 >= FSettings.SheetLimit) break;
    FPending = FMissing;
    OpenSheet();
  }
  result.Unplaced = FMissing;
  result.Unplaced.insert(result.Unplaced.end(), never_fit.begin(), never_fit.end());
  result.TimeLimitReached = FWork.Stopped();
  result.PartBudgetReached = FAnyLimited && !result.Unplaced.empty();
  result.UsagePercent = LayoutUsagePercent(result);
  FWork.CheckCancel();
  if (FPhaseProgress) FPhaseProgress(npValidation);
  ValidateNestResult(FParts, result);
  FWork.CheckCancel();
  result.ElapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  return result;
}

}  // namespace nest_detail

TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                              const TNestSettings& Settings, const TNestCancel& Cancel, const TNestProgress& Progress,
                              TPassVariant Variant, TNestContactCache* Contacts, int RepairPass,
                              const TNestResult& Seed, const TNestPhaseProgress& PhaseProgress, TPassClock& Clock) {
  const nest_detail::TPassJob job{Parts, Shapes, Settings, Cancel, Progress, PhaseProgress, Clock};
  nest_detail::TPlacementPass pass(job, Variant, Contacts, RepairPass, Seed);
  TNestResult result = pass.Run();
  Clock.Work = pass.Spent();
  return result;
}

TNestResult CalculateNestPass(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                              const TNestCancel& Cancel, const TNestProgress& Progress, TPassVariant Variant,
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

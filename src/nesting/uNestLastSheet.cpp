/*
 * Cuts a layout of several sheets into its last sheet and the rest, runs the last sheet through
 * ImproveLayout as a one-sheet job with its own part numbers, and joins the answer to the
 * untouched rest. The owner table, filled in step with the sheet's parts, leads from the small
 * job's numbers back to the whole job's. The callbacks pass through the same join, so the caller
 * sees whole layouts while the search runs.
 */
#include "nesting/uNestLastSheet.h"

#include "geometry/uPolygon.h"
#include "nesting/uNestAudit.h"
#include "nesting/uNestImprove.h"
#include "nesting/uNestSheets.h"

namespace lumar {

TNestResult ImproveLastSheet(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                             const TNestResult& Start, const TNestJobOptions& Options, const TNestClock& Clock,
                             const TNestCancel& Cancel) {
  const std::int32_t last = SheetsUsed(Start) - 1;
  TNestResult sheet;
  sheet.Settings = Settings;
  sheet.Settings.SheetLimit = 1;
  std::vector<TNestPart> sheet_parts;
  std::vector<std::int32_t> owner;  // the job's part of each part of the sheet
  TNestResult others = Start;
  others.Placements.clear();
  double others_area = 0;
  for (const TNestPlacement& p : Start.Placements) {
    if (p.Sheet != last) {
      others.Placements.push_back(p);
      others_area += RegionArea(p.Geometry);
      continue;
    }
    TNestPlacement own = p;
    // The new number is the size before the push below, so owner and sheet_parts share it: job
    // parts 7 and 3 become 0 and 1, with owner = {7, 3}.
    own.PartIndex = static_cast<std::int32_t>(sheet_parts.size());
    own.Sheet = 0;
    sheet.Placements.push_back(std::move(own));
    sheet_parts.push_back(Parts[static_cast<std::size_t>(p.PartIndex)]);
    owner.push_back(p.PartIndex);
  }
  if (sheet.Placements.empty()) return Start;
  sheet.TotalCount = static_cast<std::int32_t>(sheet_parts.size());
  sheet.UsagePercent = LayoutUsagePercent(sheet);

  // The other sheets with the sheet's layout as their last. Both halves passed the audit and
  // lie on different sheets, so the whole passes it too.
  const auto whole = [&](const TNestResult& Sheet) {
    TNestResult layout = others;
    for (const TNestPlacement& p : Sheet.Placements) {
      TNestPlacement placed = p;
      placed.PartIndex = owner[static_cast<std::size_t>(p.PartIndex)];
      placed.Sheet = last;
      layout.Placements.push_back(std::move(placed));
    }
    // Has to be computed again, since the copied rest still carries the usage of Start.
    layout.UsagePercent = LayoutUsagePercent(layout);
    layout.Improvement = Sheet.Improvement;
    layout.Improvement.StartUsage = Start.UsagePercent;
    return layout;
  };

  TNestJobOptions options = Options;
  if (Options.OnBetterLayout)
    options.OnBetterLayout = [&](const TNestResult& Better) { Options.OnBetterLayout(whole(Better)); };
  if (Options.OnImproveStatus) {
    const double sheet_area = Settings.SheetWidth * Settings.SheetHeight;
    // sheet_area is copied because it goes out of scope before the search calls this.
    options.OnImproveStatus = [&, sheet_area](const TNestImproveStatus& Status) {
      TNestImproveStatus all = Status;
      all.Placed += static_cast<std::int32_t>(others.Placements.size());
      all.Total = Start.TotalCount;
      // With a sheet area of 100, others_area 80 and a last sheet at 50 %, two sheets give (80 +
      // 50) * 100 / 200 = 65 %.
      all.UsagePercent = (others_area + Status.UsagePercent / 100 * sheet_area) * 100 / ((last + 1) * sheet_area);
      all.Sheets = last + 1;
      Options.OnImproveStatus(all);
    };
  }
  const TNestShapes shapes(sheet_parts, sheet.Settings, Cancel);
  TNestResult result = whole(ImproveLayout(sheet_parts, shapes, sheet.Settings, sheet, options, Clock, Cancel));
  ValidateNestResult(Parts, result);
  return result;
}

}  // namespace lumar

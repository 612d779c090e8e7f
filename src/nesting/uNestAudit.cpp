/*
 * Checks a finished layout from its stored polygons and the parts alone, without asking the search
 * how it got there. A pass over the placements checks each one by itself and leaves its rebuilt
 * region and bounds in two arrays, which the pair loop then reads to test gaps on each sheet. The
 * seen flags link the passes: placements set them, the unplaced list adds to them, and the last
 * sweep looks for parts that neither named. The first violation throws, so later steps may rely on
 * the earlier ones.
 */
#include "nesting/uNestAudit.h"

#include <cmath>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar {

namespace {

constexpr double kPlacementTolerance = 1e-6;  // mm a stored vertex may differ from the rebuilt one

// Whether Stored is Part (rebuilt) turned by Angle and moved by Translation, vertex by vertex.
bool MatchesItsPart(const TNestPart& part, const TNestPlacement& placement) {
  const TPolygonRegion rebuilt =
      TransformRegion(BuildRegion(RegionPolygons(part.Geometry)), placement.Angle, placement.Translation);
  // Contours and vertices are compared by index, so the same outline starting at another vertex
  // counts as a mismatch.
  const TPolygonRegion& stored = placement.Geometry;
  if (rebuilt.Contours.size() != stored.Contours.size()) return false;
  for (std::size_t c = 0; c < rebuilt.Contours.size(); ++c) {
    const auto& a = rebuilt.Contours[c].Polygon.Points;
    const auto& b = stored.Contours[c].Polygon.Points;
    if (a.size() != b.size()) return false;
    // Written as a negated <= so that a NaN coordinate fails the match; a plain > would let it
    // pass.
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(std::fabs(a[i].X - b[i].X) <= kPlacementTolerance && std::fabs(a[i].Y - b[i].Y) <= kPlacementTolerance))
        return false;
  }
  return true;
}

}  // namespace

void ValidateNestResult(const std::vector<TNestPart>& Parts, const TNestResult& R) {
  const TNestSettings& s = R.Settings;
  ValidateNestSettings(s);
  const double gap = AuditGap(s);
  const std::size_t part_count = Parts.size();
  std::vector<bool> seen(part_count, false);
  // A negative TotalCount turns into a huge unsigned value here and fails the comparison too.
  if (part_count != static_cast<std::size_t>(R.TotalCount)) throw EGeometryError("Sonuç parça sayısı geçersiz.");

  std::vector<TPolygonRegion> audit(R.Placements.size());
  std::vector<TBoundsD> bounds(R.Placements.size());
  for (std::size_t i = 0; i < R.Placements.size(); ++i) {
    const TNestPlacement& p = R.Placements[i];
    // Must come before the index is used on seen and Parts below.
    if (p.PartIndex < 0 || static_cast<std::size_t>(p.PartIndex) >= part_count)
      throw EGeometryError("Sonuç parça indeksi geçersiz.");
    if (p.Sheet < 0 || p.Sheet >= s.SheetLimit) throw EGeometryError("Sonuç levha numarası geçersiz.");
    if (seen[p.PartIndex]) throw EGeometryError("Parça iki kez yerleştirilmiş.");
    if (!RotationAllowed(Parts[p.PartIndex].Rotations, p.Angle))
      throw EGeometryError("Parça, dönüş kuralının izin vermediği bir açıyla yerleştirilmiş.");
    seen[p.PartIndex] = true;
    audit[i] = BuildRegion(RegionPolygons(p.Geometry));
    // What the export places is the part moved by Angle and Translation, so the stored shape
    // must be exactly that.
    if (!MatchesItsPart(Parts[p.PartIndex], p))
      throw EGeometryError("Yerleşimin şekli, parçanın açısı ve kaydırmasıyla uyuşmuyor.");
    // With nesting in holes switched off, the bounds and the gap test work on the solid envelope,
    // so a part lying in another's hole counts as a collision.
    if (!s.AllowInsideHoles) audit[i] = SolidEnvelope(audit[i]);
    const TBoundsD b = RegionBounds(audit[i]);
    if (!b.Valid || b.MinX < s.BorderGap - GeometryEpsilon || b.MinY < s.BorderGap - GeometryEpsilon ||
        b.MaxX > s.SheetWidth - s.BorderGap + GeometryEpsilon || b.MaxY > s.SheetHeight - s.BorderGap + GeometryEpsilon)
      throw EGeometryError("Parça levha sınırını aşıyor.");
    bounds[i] = b;
  }

  // Each pair is tested once, the cheap box test sparing most of the exact ones. With a clearance
  // of 2 and a flatten tolerance of 0.05 the gap is 2.1; boxes exactly 2.1 apart still go to the
  // exact test.
  for (std::size_t i = 0; i < audit.size(); ++i)
    for (std::size_t j = i + 1; j < audit.size(); ++j)
      if (R.Placements[i].Sheet == R.Placements[j].Sheet && !DisjointBounds(bounds[i], bounds[j], gap) &&
          ValidatedRegionsCollide(audit[i], audit[j], gap))
        throw EGeometryError("Sonuçta çakışma veya yetersiz parça aralığı var.");

  // The flags already hold the placed parts, so this catches a part both placed and unplaced as
  // well as one listed twice.
  for (const std::int32_t u : R.Unplaced) {
    if (u < 0 || static_cast<std::size_t>(u) >= part_count) throw EGeometryError("Yerleşmeyen parça indeksi geçersiz.");
    if (seen[u]) throw EGeometryError("Sonuçta yinelenen parça var.");
    seen[u] = true;
  }
  for (std::size_t i = 0; i < part_count; ++i)
    if (!seen[i]) throw EGeometryError("Sonuçta eksik parça var.");
}

}  // namespace lumar

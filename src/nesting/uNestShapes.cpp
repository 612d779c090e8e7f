/*
 * Prepares the parts for nesting and hands out their rotated collision shapes and poles. The
 * constructor cleans the geometry, groups equal regions into forms and reserves one slot per form
 * and rotation. Shapes and poles are built on first use under call_once, so threads can share one
 * object and parts of one form share the work. Shapes are rotated about the origin and carry no
 * translation; Placement applies one to the part's own regions.
 */
#include "nesting/internal/uNestShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "geometry/uClipper.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/internal/uConvexNfp.h"
#include "nesting/uNestCopies.h"

namespace lumar {

namespace {

constexpr double kSameFormTolerance = 1e-6;  // mm

// FNV-1a over the vertices on a micrometre grid: regions of one form hash equally unless a
// coordinate sits right at a grid line, which only costs a second form.
std::uint64_t RegionHash(const TPolygonRegion& region) {
  // Point counts and hole flags go in ahead of the coordinates, so the same points split
  // differently into contours give another input to the hash. A coordinate of 12.5 enters as
  // 12500000.
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&](std::uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) hash = (hash ^ (value & 0xFF)) * 1099511628211ull;
  };
  for (const TPolygonContour& contour : region.Contours) {
    mix(contour.Polygon.Points.size());
    mix(contour.IsHole ? 1 : 0);
    for (const TPointD& p : contour.Polygon.Points) {
      mix(static_cast<std::uint64_t>(std::llround(p.X / kSameFormTolerance)));
      mix(static_cast<std::uint64_t>(std::llround(p.Y / kSameFormTolerance)));
    }
  }
  return hash;
}

// Compares point by point in stored order: the same outline begun at another vertex, or shifted,
// is a different form.
bool SameForm(const TPolygonRegion& a, const TPolygonRegion& b) {
  if (a.Contours.size() != b.Contours.size()) return false;
  for (std::size_t c = 0; c < a.Contours.size(); ++c) {
    const auto& pa = a.Contours[c].Polygon.Points;
    const auto& pb = b.Contours[c].Polygon.Points;
    if (a.Contours[c].IsHole != b.Contours[c].IsHole || pa.size() != pb.size()) return false;
    for (std::size_t i = 0; i < pa.size(); ++i)
      if (std::fabs(pa[i].X - pb[i].X) > kSameFormTolerance || std::fabs(pa[i].Y - pb[i].Y) > kSameFormTolerance)
        return false;
  }
  return true;
}

// Ids for regions, one per group of regions that agree to a micrometre, counted from 0 in
// the order in which the groups first appear. Keeps pointers to the first region of each group.
class TSameRegionIds {
 public:
  // The id of Region's group; a region that starts a new group gets Count() as it was before.
  std::int32_t IdOf(const TPolygonRegion& Region) {
    const std::uint64_t hash = RegionHash(Region);
    const auto [first, last] = FByHash.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      // An equal hash is just a hint; the comparison keeps two different regions with one hash
      // apart. It is made against the group's first region, so small differences cannot add up
      // along a chain.
      if (SameForm(*FFirst[static_cast<std::size_t>(it->second)], Region)) return it->second;
    }
    const auto id = static_cast<std::int32_t>(FFirst.size());
    // Region must outlive this object and keep its address.
    FFirst.push_back(&Region);
    FByHash.emplace(hash, id);
    return id;
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(FFirst.size()); }

 private:
  std::unordered_multimap<std::uint64_t, std::int32_t> FByHash;
  std::vector<const TPolygonRegion*> FFirst;
};

// Pools the points of the contours into one hull. Fewer than three points give 0, and fabs removes
// the sign that comes from the winding direction.
double OutlineHullArea(const TPolygonRegion& envelope) {
  TPathD points;
  for (const TPolygonContour& contour : envelope.Contours)
    points.insert(points.end(), contour.Polygon.Points.begin(), contour.Polygon.Points.end());
  return points.size() >= 3 ? std::fabs(Area(ConvexHullPath(points))) : 0;
}

}  // namespace

TNestShapes::TNestShapes(const std::vector<TNestPart>& Parts, const TNestSettings& Settings,
                         const TNestCancel& Cancel)
    : FHoles(Settings.AllowInsideHoles),
      FStep(Settings.RotationStep),
      FRotationCount(static_cast<std::int32_t>(std::ceil(360.0 / Settings.RotationStep))) {
  FForm.resize(Parts.size());
  FParts.resize(Parts.size());
  // One table per rotation rule, filled in advance and indexed by rotation.
  for (int rule = 0; rule < kPartRotationsCount; ++rule)
    for (std::int32_t r = 0; r < FRotationCount; ++r)
      FAllowed[rule].push_back(RotationAllowed(static_cast<TPartRotations>(rule), AngleOf(r)));
  for (const TNestPart& part : Parts) FRules.push_back(part.Rotations);
  // FParts is not resized below: the ids keep pointers to its regions.
  TSameRegionIds forms;
  TSameRegionIds outlines;
  std::vector<bool> copies(Parts.size(), false);  // the part is a copy of the one before
  for (std::size_t i = 0; i < Parts.size(); ++i) {
    if (Cancel && Cancel()) throw ENestCancelled(NestCancelledText);
    TPartRegions& regions = FParts[i];
    // Only the neighbour before is compared. In a run of copies each takes over from its
    // predecessor, which is complete by then.
    copies[i] = i > 0 && SameDrawing(Parts[i], Parts[i - 1]);
    if (copies[i]) {
      // A copy of the part before: its regions and form, without rebuilding them.
      regions = FParts[i - 1];
      FForm[i] = FForm[i - 1];
      continue;
    }
    regions.Local = BuildRegion(RegionPolygons(Parts[i].Geometry));
    if (regions.Local.Contours.empty()) throw EGeometryError("Boş parça yerleştirilemez.");
    regions.Envelope = SolidEnvelope(regions.Local);
    const std::int32_t form = forms.IdOf(regions.Local);
    // Form ids and FForms grow in step, so an id equal to the size means a form not seen before.
    // Its data comes from this first part and serves the later ones.
    if (form == static_cast<std::int32_t>(FForms.size())) {
      TForm& f = FForms.emplace_back();
      f.FirstPart = static_cast<std::int32_t>(i);
      // Outline ids come from the envelope, so forms that differ just in their holes can share
      // one.
      f.Outline = outlines.IdOf(regions.Envelope);
      f.HullArea = OutlineHullArea(regions.Envelope);
      const TBoundsD b = RegionBounds(regions.Local);
      // The longer side of the unrotated box: 30 by 40 gives 40, not the diagonal 50.
      f.Diameter = std::max(b.MaxX - b.MinX, b.MaxY - b.MinY);
    }
    FForm[i] = form;
  }
  // A part in a hole covers at least its own net area of it, so a smaller hole stays empty;
  // filled, its edges cost the searches nothing.
  if (FHoles) {
    // The smallest area must be known over the whole job before a hole is filled, hence a second
    // pass. With a smallest part of 100, a hole of 80 is filled and one of 500 stays. Copies add
    // no new area and are skipped.
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < FParts.size(); ++i)
      if (!copies[i]) smallest = std::min(smallest, RegionArea(FParts[i].Local));
    for (std::size_t i = 0; i < FParts.size(); ++i) {
      TPartRegions& regions = FParts[i];
      // The copy made in the first pass came before Collision was set, so it is taken over again
      // here; going upwards, the part before already has it.
      regions.Collision = copies[i] ? FParts[i - 1].Collision : FilledHolesBelow(regions.Local, smallest);
    }
  }
  FOutlineCount = outlines.Count();
  // Built at its final size, because the once flags in a slot can be neither copied nor moved.
  // References handed out later point into these slots.
  FSlots = std::vector<TSlot>(FForms.size() * static_cast<std::size_t>(FRotationCount));
}

// Without nesting in holes the envelope stands in, and the Collision member is never filled.
const TPolygonRegion& TNestShapes::Collision(std::int32_t Part) const {
  return FHoles ? FParts[Part].Collision : FParts[Part].Envelope;
}

// Rounds to the nearest step and keeps the result a valid index: with a step of 90, an angle of 95
// gives 1.
std::int32_t TNestShapes::RotationOf(double Angle) const {
  const auto rotation = static_cast<std::int32_t>(std::lround(Angle / FStep));
  return std::clamp(rotation, 0, FRotationCount - 1);
}

const TNestShape& TNestShapes::Shape(std::int32_t Part, std::int32_t Rotation) const {
  return Build(FForm[Part], Rotation);
}

// Callers arriving together wait for the one that builds, then read the same shape. If building
// throws, the flag stays unset and the next call tries again.
const TNestShape& TNestShapes::Build(std::int32_t Form, std::int32_t Rotation) const {
  TSlot& slot = FSlots[static_cast<std::size_t>(Form) * FRotationCount + Rotation];
  std::call_once(slot.Once, [&] {
    const double angle = AngleOf(Rotation);
    // The form's first part speaks for the group: its members agree within the tolerance and were
    // filled with the same limit.
    const TPolygonRegion& collision = Collision(FForms[Form].FirstPart);
    auto shape = std::make_unique<TNestShape>(TransformRegion(collision, angle, TPointD{0, 0}));
    shape->Form = Form;
    shape->Rotation = Rotation;
    shape->Angle = angle;
    shape->Bounds = RegionBounds(shape->Solid());
    for (const TPolygonContour& contour : shape->Solid().Contours)
      if (contour.IsHole) shape->HoleBounds.push_back(PolygonBounds(contour.Polygon));
    slot.Shape = std::move(shape);
  });
  return *slot.Shape;
}

const TPoleSet& TNestShapes::Poles(std::int32_t Part, std::int32_t Rotation) const {
  return FormPoles(FForm[Part], Rotation);
}

const TPoleSet& TNestShapes::Poles(const TNestShape& Shape) const { return FormPoles(Shape.Form, Shape.Rotation); }

// Works on two levels: the poles are computed once per form, unrotated, and then merely turned for
// each rotation asked for.
const TPoleSet& TNestShapes::FormPoles(std::int32_t form_index, std::int32_t Rotation) const {
  TSlot& slot = FSlots[static_cast<std::size_t>(form_index) * FRotationCount + Rotation];
  const TNestShape& shape = Build(form_index, Rotation);
  std::call_once(slot.PolesOnce, [&] {
    TForm& form = FForms[form_index];
    std::call_once(form.PolesOnce, [&] { form.Poles = ComputePoles(Collision(form.FirstPart)); });
    const double radians = shape.Angle * M_PI / 180.0;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    for (const TPole& pole : form.Poles) {
      // Turning leaves the radius as it is. At 90 degrees a centre at (3, 1) goes to (-1, 3). X, Y
      // and R are parallel arrays, with one pole at the same index in each.
      slot.Poles.X.push_back(static_cast<float>(c * pole.Center.X - s * pole.Center.Y));
      slot.Poles.Y.push_back(static_cast<float>(s * pole.Center.X + c * pole.Center.Y));
      slot.Poles.R.push_back(static_cast<float>(pole.Radius));
    }
  });
  return slot.Poles;
}

// Uses the part's own regions rather than those of the form's first part. Geometry keeps the holes
// that may be filled in CollisionGeometry.
TNestPlacement TNestShapes::Placement(std::int32_t Part, std::int32_t Rotation, const TPointD& Translation) const {
  TNestPlacement placement;
  placement.PartIndex = Part;
  placement.Angle = AngleOf(Rotation);
  placement.Translation = Translation;
  placement.Geometry = TransformRegion(Local(Part), placement.Angle, Translation);
  placement.CollisionGeometry = TransformRegion(Collision(Part), placement.Angle, Translation);
  return placement;
}

}  // namespace lumar

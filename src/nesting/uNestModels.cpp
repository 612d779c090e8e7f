/*
 * Checks nesting settings and rotation rules, and derives new regions from a part's contours. The
 * two validators throw EGeometryError at the first failing rule and change nothing; the settings
 * check belongs first, because the rotation check divides by the step whose range it establishes.
 * The region helpers leave their input untouched and return a new value. Those that drop contours
 * rebuild the nesting from the bare polygons, while a transform keeps it. The engine switches are
 * the only mutable state shared here.
 */
#include "nesting/uNestModels.h"

#include <algorithm>
#include <cmath>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {

const char* const PartRotationNames[kPartRotationsCount] = {"işin dönüş adımı", "0° ve 180°", "90° ve 270°",
                                                             "döndürme yok"};

namespace {

// Angle turned into [0, 360).
double Turn(double Angle) {
  const double turn = std::fmod(Angle, 360.0);
  // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 here. A tiny
  // negative rest can round to exactly 360.
  return turn < 0 ? turn + 360 : turn;
}

// The two 360 terms compare across the wrap, so 359.9999999 or a rounded 360 still counts as 0.
bool Near(double A, double B) { return std::fabs(A - B) <= 1e-6 || std::fabs(A - B - 360) <= 1e-6 || std::fabs(B - A - 360) <= 1e-6; }

// Whether Angle is a whole number of Steps.
bool MultipleOf(double Angle, double Step) {
  const double steps = Angle / Step;
  // The tolerance grows with the quotient, as its rounding error does. For 90° and a step of 60
  // the quotient is 1.5, half a step off, so it fails.
  return std::fabs(steps - std::round(steps)) <= 1e-9 * std::max(1.0, steps);
}

}  // namespace

bool RotationAllowed(TPartRotations Rule, double Angle) {
  const double turn = Turn(Angle);
  switch (Rule) {
    case prHalfTurn: return Near(turn, 0) || Near(turn, 180);
    case prQuarter: return Near(turn, 90) || Near(turn, 270);
    case prNone: return Near(turn, 0);
    // The angle is not compared with the job's step here; the caller must supply multiples of it.
    case prJob: break;
  }
  return true;
}

void ValidatePartRotations(const std::vector<TNestPart>& Parts, const TNestSettings& S) {
  for (const TNestPart& part : Parts) {
    // Checking 90 also covers 270, which is three times it. A step of 60 therefore suits the half
    // turn (180 / 60 = 3) but not the quarter rule.
    const double needed = part.Rotations == prHalfTurn ? 180 : part.Rotations == prQuarter ? 90 : 0;
    if (needed > 0 && (S.RotationStep > needed || !MultipleOf(needed, S.RotationStep)))
      throw EGeometryError(part.Name + ": \"" + PartRotationNames[part.Rotations] + "\" için dönüş adımı " +
                           std::to_string(static_cast<int>(needed)) + " dereceyi tam bölmeli.");
  }
}

TNestSettings DefaultNestSettings() { return TNestSettings{}; }

void ValidateNestSettings(const TNestSettings& S) {
  // Finiteness comes first because every comparison with NaN is false, so the range checks below
  // would let one through.
  RequireFinite(S.SheetWidth, "Levha eni");
  RequireFinite(S.SheetHeight, "Levha boyu");
  RequireFinite(S.Clearance, "Parça aralığı");
  RequireFinite(S.BorderGap, "Kenar boşluğu");
  RequireFinite(S.RotationStep, "Dönüş adımı");
  RequireFinite(S.SearchStep, "Arama adımı");
  RequireFinite(S.TimeLimitSeconds, "Süre");
  RequireFinite(S.FlattenTolerance, "Eğri toleransı");
  if (S.SheetWidth <= 0 || S.SheetHeight <= 0 || S.SheetWidth > 100000 || S.SheetHeight > 100000)
    throw EGeometryError("Levha ölçüleri 0..100.000 mm aralığında olmalıdır.");
  // The border is taken from both sides: on a 1000 mm wide sheet a gap of 500 leaves nothing and
  // is refused.
  if (S.Clearance < 0 || S.Clearance > 10000 || S.BorderGap < 0 ||
      2 * S.BorderGap >= std::min(S.SheetWidth, S.SheetHeight))
    throw EGeometryError("Parça/kenar boşluğu levha için geçersiz.");
  if (S.RotationStep < 1 || S.RotationStep > 360)
    throw EGeometryError("Dönüş adımı 1..360 derece olmalıdır (360: döndürme kapalı).");
  if (S.SearchStep < 0.1 || S.SearchStep > 1000) throw EGeometryError("Arama adımı 0,1..1000 mm olmalıdır.");
  if (S.TimeLimitSeconds < 1 || S.TimeLimitSeconds > 3600) throw EGeometryError("Süre 1..3600 saniye olmalıdır.");
  if (S.FlattenTolerance < 0.01 || S.FlattenTolerance > 0.25)
    throw EGeometryError("Eğri toleransı 0,01..0,25 mm olmalıdır.");
  if (S.SheetLimit < 1 || S.SheetLimit > kMaxSheets) throw EGeometryError("Levha sayısı 1..1000 olmalıdır.");
}

TPolygonRegion TransformRegion(const TPolygonRegion& R, double Angle, const TPointD& Translation) {
  // Copying the whole region keeps contour order, so each ParentIndex still points at the right
  // contour.
  TPolygonRegion result = R;
  for (TPolygonContour& contour : result.Contours)
    contour.Polygon = TranslatePolygon(RotatePolygon(contour.Polygon, Angle, TPointD{0, 0}), Translation.X, Translation.Y);
  return result;
}

TBoundsD RegionBounds(const TPolygonRegion& R) {
  TBoundsD result;
  // A region without contours returns the default TBoundsD.
  for (const TPolygonContour& contour : R.Contours) result = UnionBounds(result, PolygonBounds(contour.Polygon));
  return result;
}

TPolygonRegion SolidEnvelope(const TPolygonRegion& R) {
  std::vector<TPolygonD> outer;
  for (const TPolygonContour& contour : R.Contours)
    if (contour.Depth == 0) outer.push_back(contour.Polygon);
  return BuildRegion(outer);
}

TPolygonRegion FilledHolesBelow(const TPolygonRegion& R, double MinArea) {
  // Climbs from a contour through its parents until a negative index. With a 50 mm² hole and
  // MinArea 100, both the hole and an island inside it are dropped. The area's sign depends on
  // winding, hence fabs; a hole of exactly MinArea stays.
  auto inside_small_hole = [&](std::size_t c) {
    for (std::int32_t k = static_cast<std::int32_t>(c); k >= 0; k = R.Contours[k].ParentIndex)
      if (R.Contours[k].IsHole && std::fabs(SignedPolygonArea(R.Contours[k].Polygon)) < MinArea) return true;
    return false;
  };
  std::vector<TPolygonD> kept;
  for (std::size_t c = 0; c < R.Contours.size(); ++c)
    if (!inside_small_hole(c)) kept.push_back(R.Contours[c].Polygon);
  // With nothing dropped, the existing nesting still holds and no rebuild is needed.
  if (kept.size() == R.Contours.size()) return R;
  return BuildRegion(kept);
}

TEngineOptions& EngineOptions() {
  // Created on the first call and shared by reference; later writes are not synchronised, so set
  // the switches before other threads read them.
  static TEngineOptions options;
  return options;
}

}  // namespace lumar

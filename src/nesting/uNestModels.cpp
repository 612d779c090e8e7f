#include "nesting/uNestModels.h"

#include <algorithm>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"

namespace lumar {

TNestSettings DefaultNestSettings() { return TNestSettings{}; }

void ValidateNestSettings(const TNestSettings& S) {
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
  TPolygonRegion result = R;
  for (TPolygonContour& contour : result.Contours)
    contour.Polygon = TranslatePolygon(RotatePolygon(contour.Polygon, Angle, TPointD{0, 0}), Translation.X, Translation.Y);
  return result;
}

TBoundsD RegionBounds(const TPolygonRegion& R) {
  TBoundsD result;
  for (const TPolygonContour& contour : R.Contours) result = UnionBounds(result, PolygonBounds(contour.Polygon));
  return result;
}

TPolygonRegion SolidEnvelope(const TPolygonRegion& R) {
  std::vector<TPolygonD> outer;
  for (const TPolygonContour& contour : R.Contours)
    if (contour.Depth == 0) outer.push_back(contour.Polygon);
  return BuildRegion(outer);
}

TEngineOptions& EngineOptions() {
  static TEngineOptions options;
  return options;
}

}  // namespace lumar

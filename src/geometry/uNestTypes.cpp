#include "geometry/uNestTypes.h"

#include <cmath>

namespace lumar {

TPointD PointD(double X, double Y) { return TPointD{X, Y}; }

TPolygonD PolygonD(const std::vector<TPointD>& Points, bool Closed) { return TPolygonD{Points, Closed}; }

void RequireFinite(double Value, const std::string& Description) {
  if (!std::isfinite(Value)) throw EGeometryError(Description + ": sonlu bir sayı gerekiyor.");
}

void RequirePoint(const TPointD& P) {
  RequireFinite(P.X, "X");
  RequireFinite(P.Y, "Y");
  if (std::fabs(P.X) > MaxGeometryCoordinate || std::fabs(P.Y) > MaxGeometryCoordinate)
    throw EGeometryError("Koordinat desteklenen ±1.000.000 mm aralığı dışında.");
}

}  // namespace lumar

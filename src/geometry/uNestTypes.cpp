/*
 * Builds points and polygons from their parts and composes the Turkish texts of the raise
 * functions, which the inline checks call on failure and which end in EGeometryError.
 */
#include "geometry/uNestTypes.h"


namespace lumar {

TPointD PointD(double X, double Y) { return TPointD{X, Y}; }

TPolygonD PolygonD(const std::vector<TPointD>& Points, bool Closed) { return TPolygonD{Points, Closed}; }

void RaiseNotFinite(const char* Description) { throw EGeometryError(std::string(Description) + ": sonlu bir sayı gerekiyor."); }

void RaiseNotFinite(const std::string& Description) { throw EGeometryError(Description + ": sonlu bir sayı gerekiyor."); }

void RaiseOutOfRange() { throw EGeometryError("Koordinat desteklenen ±1.000.000 mm aralığı dışında."); }

}  // namespace lumar

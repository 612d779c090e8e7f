#pragma once

// Vocabulary of the nesting engine: settings, parts, placements, results, phases, callbacks
// and the region helpers the engine, the audit and the export share. Units: mm, degrees
// (counter-clockwise), seconds. The sheet spans (0, 0) to (SheetWidth, SheetHeight), Y up.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar {

struct TNestSettings {
  double SheetWidth = 1000;       // mm, 0 < w <= 100000
  double SheetHeight = 2000;      // mm, 0 < h <= 100000
  double Clearance = 9;           // mm between parts, 0..10000
  double BorderGap = 9;           // mm to the sheet edge, 2·gap < min(w, h)
  double RotationStep = 90;       // degrees, 1..360; 360 = rotation off
  double SearchStep = 10;         // mm, fallback grid spacing, 0.1..1000
  double TimeLimitSeconds = 30;   // whole job, 1..3600
  double FlattenTolerance = 0.1;  // mm used when reading curves, 0.01..0.25
  bool AllowInsideHoles = true;
};

struct TNestPart {
  std::int32_t SourceIndex = 0;
  std::int32_t SourceShapeID = 0;
  std::string Name;
  TPointD OriginMM;         // where the part's own origin lay in the document (mm)
  TPolygonRegion Geometry;  // material in the part's own coordinates
};

struct TNestPlacement {
  std::int32_t PartIndex = 0;
  double Angle = 0;                  // degrees about the part's (0, 0), then
  TPointD Translation;               // this shift (mm)
  TPolygonRegion Geometry;           // the placed material
  TPolygonRegion CollisionGeometry;  // solid envelope, or the region with holes when allowed
};

struct TNestResult {
  TNestSettings Settings;
  std::vector<TNestPlacement> Placements;  // in the winning pass's placing order
  std::vector<std::int32_t> Unplaced;
  std::int32_t TotalCount = 0;
  double UsagePercent = 0;  // net placed area over the sheet area
  double ElapsedSeconds = 0;
  bool TimeLimitReached = false;
  bool PartBudgetReached = false;
};

enum TNestPhase : std::uint8_t {
  npFastPlacement = 0,
  npContourPlacement = 1,
  npFineCompletion = 2,
  npLocalRepair = 3,
  npValidation = 4
};

// Callbacks may be empty. They run on the engine's thread.
using TNestCancel = std::function<bool()>;
using TNestProgress = std::function<void(std::int32_t Current, std::int32_t Total)>;
using TNestPhaseProgress = std::function<void(TNestPhase Phase)>;

class ENestCancelled : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ENestCancelled"; }
};

inline constexpr const char* NestCancelledText = "Nesting iptal edildi.";

TNestSettings DefaultNestSettings();
// Raises EGeometryError with the first failing rule's message.
void ValidateNestSettings(const TNestSettings& S);

// Rotates every contour about (0, 0), then shifts; contour metadata carried over.
TPolygonRegion TransformRegion(const TPolygonRegion& R, double Angle, const TPointD& Translation);
TBoundsD RegionBounds(const TPolygonRegion& R);
// The outermost contours alone, rebuilt: holes and everything inside them dropped.
TPolygonRegion SolidEnvelope(const TPolygonRegion& R);

// Engine-wide switches set once by the program start.
struct TEngineOptions {
  bool JobTestLines = false;         // one diagnostic line per driver run on standard output
  std::string DecimalSeparator = ".";  // the user's, for those lines
};
TEngineOptions& EngineOptions();

}  // namespace lumar

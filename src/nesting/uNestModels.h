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
  std::int32_t SheetLimit = 1;    // sheets the job may fill, 1..kMaxSheets; each is SheetWidth × SheetHeight
};

// The sheets an "otomatik" job may use: as many as it needs, up to this.
inline constexpr std::int32_t kMaxSheets = 1000;

// Which of the job's rotations a part may take.
enum TPartRotations : std::uint8_t {
  prJob = 0,       // every multiple of the job's rotation step
  prHalfTurn = 1,  // "0° ve 180°": the grain stays along the sheet
  prQuarter = 2,   // "90° ve 270°": the grain across the sheet
  prNone = 3       // "döndürme yok": as drawn
};
inline constexpr int kPartRotationsCount = 4;
// The names the window's list and the messages give the rules, indexed by TPartRotations.
extern const char* const PartRotationNames[kPartRotationsCount];

// Whether Angle (degrees, any turn) is one the rule allows; prJob allows every rotation the
// job makes (the multiples of its step).
bool RotationAllowed(TPartRotations Rule, double Angle);

struct TNestPart {
  std::int32_t SourceIndex = 0;
  std::int32_t SourceShapeID = 0;
  std::string Name;
  TPointD OriginMM;         // where the part's own origin lay in the document (mm)
  TPolygonRegion Geometry;  // material in the part's own coordinates
  std::string Correction;   // what reading resolved to give the material (Turkish); empty: as drawn
  std::int32_t Copies = 1;  // how many the job needs (ExpandCopies); the engine's parts are single copies
  TPartRotations Rotations = prJob;
};

struct TNestPlacement {
  std::int32_t PartIndex = 0;
  double Angle = 0;                  // degrees about the part's (0, 0), then
  TPointD Translation;               // this shift (mm)
  TPolygonRegion Geometry;           // the placed material
  TPolygonRegion CollisionGeometry;  // solid envelope, or the region with holes when allowed
  std::int32_t Sheet = 0;            // which sheet, from 0; each sheet has its own (0, 0)
};

// How the improvement phase of a job went (all zero when it did not run).
enum TImproveStop : std::uint8_t {
  isNotRun = 0,       // switched off, or the placement runs used the whole time
  isTimeLimit = 1,    // the job's time limit ended it
  isIterations = 2,   // the iteration budget ended it
  isCancelled = 4,    // cancelled; the result is the best layout found before
  isExhausted = 5,    // nothing left to try: the strip cannot get shorter, or the parts left fit nowhere
  isLowerBound = 6    // every part placed and the used height at its lower bound: none can be shorter
};

struct TNestImprovement {
  TImproveStop Stop = isNotRun;
  std::int64_t Iterations = 0;    // separation rounds done
  std::int32_t Improvements = 0;  // better layouts found
  std::int32_t Threads = 0;       // threads the search ran on
  std::uint64_t Seed = 0;
  double StartUsage = 0;          // UsagePercent of the layout the phase started from
  double Seconds = 0;             // time the phase took
};

struct TNestResult {
  TNestSettings Settings;
  std::vector<TNestPlacement> Placements;  // in the winning pass's placing order
  std::vector<std::int32_t> Unplaced;
  std::int32_t TotalCount = 0;
  double UsagePercent = 0;  // net placed area over the area of the sheets used
  double ElapsedSeconds = 0;
  bool TimeLimitReached = false;
  bool PartBudgetReached = false;
  TNestImprovement Improvement;  // the improvement phase, when the job ran one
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

// Seconds since the job started: the engine's only source of time. Must not run backwards.
using TNestClock = std::function<double()>;

// What a running improvement phase reports now and then (on the engine's thread).
struct TNestImproveStatus {
  double ElapsedSeconds = 0;
  double TimeLimitSeconds = 0;
  std::int64_t Iterations = 0;
  std::int32_t Placed = 0;     // in the best layout so far
  std::int32_t Total = 0;
  double UsagePercent = 0;     // of the best layout so far
  double LengthMM = 0;         // its used height (of its last sheet)
  std::int32_t Sheets = 1;     // sheets it uses
  std::int32_t Sheet = 1;      // the sheet the phase works on, from 1
};

// Everything about a job that is not a setting of the layout itself.
struct TNestJobOptions {
  bool Improve = true;                // run the improvement phase while time remains
  std::uint64_t Seed = 1;             // of the improvement phase's random choices
  std::int64_t IterationLimit = 0;    // improvement rounds at most; 0 = until the time limit
  std::int32_t Threads = 0;           // 0 = one per hardware thread, at most the search's workers
  TNestClock Clock;                   // empty: a monotonic clock started with the job
  // Each better layout the improvement phase finds, audited; on the engine's thread.
  std::function<void(const TNestResult&)> OnBetterLayout;
  // The phase's progress, at most a few times a second; on the engine's thread.
  std::function<void(const TNestImproveStatus&)> OnImproveStatus;
};

TNestSettings DefaultNestSettings();
// Raises EGeometryError with the first failing rule's message.
void ValidateNestSettings(const TNestSettings& S);
// Raises EGeometryError for the first part whose rotation rule names angles that are no
// multiple of the rotation step (the rule would leave the part no rotation of the job's).
void ValidatePartRotations(const std::vector<TNestPart>& Parts, const TNestSettings& S);

// Rotates every contour about (0, 0), then shifts; contour metadata carried over.
TPolygonRegion TransformRegion(const TPolygonRegion& R, double Angle, const TPointD& Translation);
TBoundsD RegionBounds(const TPolygonRegion& R);
// The outermost contours alone, rebuilt: holes and everything inside them dropped.
TPolygonRegion SolidEnvelope(const TPolygonRegion& R);
// R with its holes of less than MinArea mm² filled (what lies inside them dropped), rebuilt.
TPolygonRegion FilledHolesBelow(const TPolygonRegion& R, double MinArea);

// Engine-wide switches set once by the program start.
struct TEngineOptions {
  bool JobTestLines = false;         // one diagnostic line per driver run on standard output
  std::string DecimalSeparator = ".";  // the user's, for those lines
};
TEngineOptions& EngineOptions();

}  // namespace lumar

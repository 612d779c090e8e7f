#pragma once

// Every part of a job at every rotation the job allows, built once per job and shared by all
// runs and by the improvement phase. Parts whose regions agree to a micrometre share one form
// (copies of one drawing differ in the last bits once they have been moved to their own
// origin), so many copies of a shape cost one edge index per rotation. A form's edges are
// its first part's; the difference is far inside the margin the search keeps over the audit's
// gap. Forms whose outer outlines (holes left out) agree the same way share an outline, which
// is what the contact cache keys its templates on. Units: mm, degrees.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "geometry/uPolygonCollision.h"
#include "nesting/uNestModels.h"
#include "nesting/internal/uNestOverlap.h"
#include "nesting/internal/uNestPoles.h"

namespace lumar {

// One form turned about its own origin (not translated).
struct TNestShape {
  explicit TNestShape(const TPolygonRegion& Solid) : Index(Solid) {}

  std::int32_t Form = 0;
  std::int32_t Rotation = 0;         // index into the job's rotations
  double Angle = 0;                  // degrees
  TRegionCollisionIndex Index;       // edges of the collision region in this frame
  TBoundsD Bounds;                   // bounds of the collision region
  std::vector<TBoundsD> HoleBounds;  // bounds of each hole of the collision region

  const TPolygonRegion& Solid() const { return Index.Region(); }
};

// True when shape A at translation TA and shape B at TB come closer than Gap (or touch, or
// one lies in the other's material). Answered by A's index, so a pair is always asked the
// same way round when the caller orders it.
inline bool ShapesCollide(const TNestShape& A, const TPointD& TA, const TNestShape& B, const TPointD& TB, double Gap) {
  return A.Index.Collides(B.Index, Gap, TPointD{TB.X - TA.X, TB.Y - TA.Y});
}

class TNestShapes {
 public:
  // Rebuilds every part's region (BuildRegion), in index order, polling Cancel before each;
  // raises EGeometryError "Boş parça yerleştirilemez." for a part without contours and the
  // rebuild's messages for invalid outlines, ENestCancelled when Cancel answers true.
  TNestShapes(const std::vector<TNestPart>& Parts, const TNestSettings& Settings, const TNestCancel& Cancel);
  TNestShapes(const TNestShapes&) = delete;
  TNestShapes& operator=(const TNestShapes&) = delete;

  std::int32_t PartCount() const { return static_cast<std::int32_t>(FForm.size()); }
  std::int32_t RotationCount() const { return FRotationCount; }
  double RotationStep() const { return FStep; }
  double AngleOf(std::int32_t Rotation) const { return Rotation * FStep; }
  // The rotation index of an angle the job produced (a multiple of the step).
  std::int32_t RotationOf(double Angle) const;

  // The part's region rebuilt, its solid envelope and its collision region (the region with
  // its holes too small for any part of the job filled when holes are allowed, else the
  // envelope), all at angle 0.
  const TPolygonRegion& Local(std::int32_t Part) const { return FParts[Part].Local; }
  const TPolygonRegion& Envelope(std::int32_t Part) const { return FParts[Part].Envelope; }
  const TPolygonRegion& Collision(std::int32_t Part) const;
  // Whether the part's rotation rule (TNestPart::Rotations) allows the rotation index.
  bool Allows(std::int32_t Part, std::int32_t Rotation) const {
    return FAllowed[FRules[Part]][static_cast<std::size_t>(Rotation)];
  }
  // Parts with the same form have the same region to a micrometre.
  std::int32_t Form(std::int32_t Part) const { return FForm[Part]; }
  std::int32_t FormCount() const { return static_cast<std::int32_t>(FForms.size()); }
  // Parts with the same outline have the same solid envelope to a micrometre; ids count from
  // 0 in the order of the parts.
  std::int32_t Outline(std::int32_t Part) const { return FForms[FForm[Part]].Outline; }
  std::int32_t OutlineCount() const { return FOutlineCount; }
  // Area of the convex hull of the part's outline (mm²) and the larger side of its bounds.
  double HullArea(std::int32_t Part) const { return FForms[FForm[Part]].HullArea; }
  double Diameter(std::int32_t Part) const { return FForms[FForm[Part]].Diameter; }

  // The part at a rotation index, built on first use. Safe to call from several threads.
  const TNestShape& Shape(std::int32_t Part, std::int32_t Rotation) const;

  // Poles of the part's collision region at a rotation index (turned with it), largest
  // first; computed on first use. Safe to call from several threads.
  const TPoleSet& Poles(std::int32_t Part, std::int32_t Rotation) const;
  const TPoleSet& Poles(const TNestShape& Shape) const;

  // The placement of a part at a rotation and translation, with its placed regions.
  TNestPlacement Placement(std::int32_t Part, std::int32_t Rotation, const TPointD& Translation) const;

 private:
  struct TPartRegions {
    TPolygonRegion Local;
    TPolygonRegion Envelope;
    TPolygonRegion Collision;  // only when holes are allowed
  };
  struct TForm {
    std::int32_t FirstPart = 0;
    std::int32_t Outline = 0;
    double HullArea = 0;
    double Diameter = 0;
    std::once_flag PolesOnce;
    std::vector<TPole> Poles;  // at angle 0
  };
  struct TSlot {
    std::once_flag Once;
    std::unique_ptr<TNestShape> Shape;
    std::once_flag PolesOnce;
    TPoleSet Poles;
  };

  const TNestShape& Build(std::int32_t Form, std::int32_t Rotation) const;
  const TPoleSet& FormPoles(std::int32_t Form, std::int32_t Rotation) const;

  bool FHoles = true;
  double FStep = 90;
  std::int32_t FRotationCount = 1;
  std::int32_t FOutlineCount = 0;
  std::vector<std::int32_t> FForm;     // per part
  std::vector<std::uint8_t> FRules;    // per part: its TPartRotations
  std::vector<bool> FAllowed[kPartRotationsCount];  // per rule and rotation index
  std::vector<TPartRegions> FParts;
  mutable std::deque<TForm> FForms;    // poles are filled on first use
  mutable std::vector<TSlot> FSlots;   // form × rotation
};

}  // namespace lumar

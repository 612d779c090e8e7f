#pragma once

// No-fit contact positions for one nesting job. Each part is reduced to a template: its outer
// outline (holes ignored), simplified by the candidate tolerance and split into convex pieces.
// Parts share a template when the shape library gives them the same outline (equal to a
// micrometre), built from the first of them. The forbidden region of a template
// pair (where the moving part's origin may not go, grown by the gap) is computed once per
// relative angle and cached; other absolute angles rotate the cached region and the reversed
// pair reflects it through the origin.
//
// Units: mm; angles are indexes into multiples of the job's RotationStep (degrees,
// counter-clockwise about each part's own origin). Not thread-safe: one job on one thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/uClipper.h"
#include "nesting/uNestModels.h"

namespace lumar {

class TNestShapes;

class TNestContactCache {
 public:
  // Builds the templates of all parts; Shapes is the shape library of the same Parts.
  // CandidateToleranceMM (simplification of the outlines, also added twice to the gap) must be
  // finite and positive, else EGeometryError.
  TNestContactCache(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes, const TNestSettings& Settings,
                    double CandidateToleranceMM);

  // Number of distinct templates among the parts.
  std::int32_t TemplateCount() const { return static_cast<std::int32_t>(FPieces.size()); }
  // Number of cached pair regions.
  std::int32_t PairCount() const { return static_cast<std::int32_t>(FCache.size()); }
  // The part's template, from 0 to TemplateCount() - 1.
  std::int32_t Template(std::int32_t PartIndex) const { return FTemplate[PartIndex]; }
  // The part's convex template pieces at angle 0, in its own coordinates.
  const TPathsD& TemplatePieces(std::int32_t PartIndex) const { return FPieces[FTemplate[PartIndex]]; }

  // Bottom-left corners (sheet coordinates, mm) at which part PartIndex, turned by
  // AngleIndex·RotationStep, touches the placed parts or the sheet border: the vertices of the
  // feasible rectangle less every placed part's forbidden region, each shifted by
  // (Bounds.MinX, Bounds.MinY). Bounds are those of the turned part's collision region before
  // translation. Expired may be empty; once it answers true the remaining placed parts are
  // left out, and if none was taken the result is empty. Candidates are not collision-tested.
  std::vector<TPointD> Candidates(std::int32_t PartIndex, std::int32_t AngleIndex,
                                  const std::vector<TNestPlacement>& Placed, const TBoundsD& Bounds,
                                  const TNestSettings& Settings, const TNestCancel& Expired);

  // The same search restricted to the bottom-left corners inside Window (sides may be
  // infinite): only the placements Placed[i] for i in Near are taken into account (the caller
  // passes every placement whose forbidden region can reach the window), and the free region
  // is cut to the window, so its vertices on the window's edges are candidates too.
  std::vector<TPointD> Candidates(std::int32_t PartIndex, std::int32_t AngleIndex,
                                  const std::vector<TNestPlacement>& Placed, const std::vector<std::int32_t>& Near,
                                  const TBoundsD& Bounds, const TNestSettings& Settings, const TNestCancel& Expired,
                                  const TBoundsD& Window);

  // How far (mm) a forbidden region reaches beyond the fixed part's bounds grown by the
  // moving part's extent.
  double Gap() const { return FGap; }
  // Work done so far, in microseconds on the machine it was measured on (pair regions
  // computed, vertices of the differences taken).
  double Work() const { return FWork; }

  // Forbidden region of MovingPart's origin at angle MovingAngle relative to FixedPart at
  // FixedAngle, in the fixed part's frame (turned about its origin, not translated). The
  // reference is valid until the next call of PairPaths: it is the cached entry itself when no
  // rotation is needed, otherwise a buffer of this object.
  const TPathsD& PairPaths(std::int32_t FixedPart, std::int32_t FixedAngle, std::int32_t MovingPart,
                           std::int32_t MovingAngle);

 private:
  friend struct TNestContactCacheTestAccess;  // lets tests corrupt an entry to see the check fire

  // A cached entry: the fixed and the moving template and the relative angle index between them.
  struct TPairKey {
    std::int32_t Fixed = 0;
    std::int32_t Moving = 0;
    std::int32_t Delta = 0;
    bool operator==(const TPairKey&) const = default;
  };
  struct TPairKeyHash {
    std::size_t operator()(const TPairKey& Key) const {
      const auto templates = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Key.Fixed)) << 32) |
                             static_cast<std::uint32_t>(Key.Moving);
      return static_cast<std::size_t>((templates * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint32_t>(Key.Delta));
    }
  };
  // One cache hit in this many has its entry recomputed in builds with debug checks.
  static constexpr std::uint64_t kCheckedHitPeriod = 16;

  // The cached (unrotated) entry of the pair and the rotation in degrees that turns it into
  // the pair's region at these absolute angles. Computes and caches the entry on a miss.
  const TPathsD& PairEntry(std::int32_t FixedPart, std::int32_t FixedAngle, std::int32_t MovingPart,
                           std::int32_t MovingAngle, double& Rotation);
  // The forbidden region of the pair, computed afresh; Summed: vertices of its piece sums.
  TPathsD PairRegion(const TPairKey& Key, std::size_t& Summed) const;
  // The first difference between the entry cached under Key and a fresh computation of it;
  // empty when none.
  std::string EntryMismatch(const TPairKey& Key) const;
  // Recomputes one hit in kCheckedHitPeriod when debug checks are on.
  void CheckSampledHit(const TPairKey& Key);
  // Vertices of the feasible rectangle (cut to Window, in bottom-left corners) less the
  // forbidden regions of the placements that Each visits.
  template <typename EachPlacement>
  std::vector<TPointD> FreeVertices(std::int32_t PartIndex, std::int32_t AngleIndex, bool AnyPlaced,
                                    EachPlacement Each, const TBoundsD& Bounds, const TNestSettings& Settings,
                                    const TNestCancel& Expired, const TBoundsD& Window);

  std::vector<std::int32_t> FTemplate;  // template per part
  std::vector<TPathsD> FPieces;         // FPieces[T]: template T's convex pieces at angle 0
  std::unordered_map<TPairKey, TPathsD, TPairKeyHash> FCache;  // forbidden regions, unrotated
  double FStep = 0;                     // RotationStep of the job, degrees
  double FGap = 0;                      // growth of the forbidden regions, mm

  TPathsD FRotated;      // PairPaths' result when the cached entry had to be turned
  double FWork = 0;
  std::uint64_t FHits = 0;  // cache hits, for sampling the debug checks
};

}  // namespace lumar

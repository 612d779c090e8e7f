#pragma once

// No-fit contact positions for one nesting job. Each part is reduced to a template: its outer
// outline (holes ignored), simplified by the candidate tolerance and split into convex pieces.
// Parts with the same outline to 0.1 mm share a template. The forbidden region of a template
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
#include "nesting/internal/uSha256.h"

namespace lumar {

class TNestContactCache {
 public:
  // Builds the templates of all parts. CandidateToleranceMM (simplification of the outlines,
  // also added twice to the gap) must be finite and positive, else EGeometryError.
  TNestContactCache(const std::vector<TNestPart>& Parts, const TNestSettings& Settings, double CandidateToleranceMM);

  // Number of distinct template keys among the parts.
  std::int32_t TemplateCount() const;
  // Number of cached pair regions.
  std::int32_t PairCount() const { return static_cast<std::int32_t>(FCache.size()); }
  // Lower-case hex SHA-256 of the part's outline description.
  const std::string& TemplateKey(std::int32_t PartIndex) const { return FKeys[PartIndex]; }
  // The part's convex template pieces at angle 0, in its own coordinates.
  const TPathsD& TemplatePieces(std::int32_t PartIndex) const { return FPaths[PartIndex][0]; }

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

  // Where a cached entry came from: the parts whose templates were summed, and their angle.
  struct TPairSource {
    std::int32_t FixedPart = 0;
    std::int32_t MovingPart = 0;
    std::int32_t Delta = 0;
  };
  // One cache hit in this many has its entry recomputed in builds with debug checks.
  static constexpr std::uint64_t kCheckedHitPeriod = 16;

  // The cached (unrotated) entry of the pair and the rotation in degrees that turns it into
  // the pair's region at these absolute angles. Computes and caches the entry on a miss.
  const TPathsD& PairEntry(std::int32_t FixedPart, std::int32_t FixedAngle, std::int32_t MovingPart,
                           std::int32_t MovingAngle, double& Rotation);
  const TPathsD& ComputePair(std::int32_t FixedPart, std::int32_t MovingPart, std::int32_t Delta);
  // The forbidden region of the pair, computed afresh; Summed: vertices of its piece sums.
  TPathsD PairRegion(std::int32_t FixedPart, std::int32_t MovingPart, std::int32_t Delta, std::size_t& Summed) const;
  // The first difference between the entry cached under Key and a fresh computation of it;
  // empty when none.
  std::string EntryMismatch(const std::string& Key) const;
  // Recomputes one hit in kCheckedHitPeriod (the entry under FPairKey) when debug checks are on.
  void CheckSampledHit();
  void BuildPairKey(const std::string& Fixed, const std::string& Moving, std::int32_t Delta);
  // Vertices of the feasible rectangle (cut to Window, in bottom-left corners) less the
  // forbidden regions of the placements that Each visits.
  template <typename EachPlacement>
  std::vector<TPointD> FreeVertices(std::int32_t PartIndex, std::int32_t AngleIndex, bool AnyPlaced,
                                    EachPlacement Each, const TBoundsD& Bounds, const TNestSettings& Settings,
                                    const TNestCancel& Expired, const TBoundsD& Window);

  std::vector<std::vector<TPathsD>> FPaths;         // FPaths[P][0]: part P's convex pieces at angle 0
  std::vector<std::string> FKeys;                   // template key per part
  std::unordered_map<std::string, TPathsD> FCache;  // pair key → forbidden region, unrotated
  std::unordered_map<std::string, TPairSource> FSources;  // pair key → what its entry was computed from (debug checks only)
  double FStep = 0;                                 // RotationStep of the job, degrees
  double FGap = 0;                                  // growth of the forbidden regions, mm

  std::string FPairKey;  // scratch for building pair keys without reallocating
  TPathsD FRotated;      // PairPaths' result when the cached entry had to be turned
  double FWork = 0;
  std::uint64_t FHits = 0;  // cache hits, for sampling the debug checks
};

// The description text of a part's outer outline that its template key hashes, and the
// simplified outline paths (contours of Depth 0 keeping at least three points). Exposed for
// tests and diagnostics.
std::string TemplateDescription(const TPolygonRegion& Geometry, double CandidateToleranceMM, TPathsD& Outline);
}  // namespace lumar

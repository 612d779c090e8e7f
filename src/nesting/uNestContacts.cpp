#include "nesting/internal/uNestContacts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "nesting/internal/uConvexNfp.h"
#include "nesting/internal/uNestDebugChecks.h"
#include "nesting/internal/uNestShapes.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar {

namespace {

constexpr double kClipperScale = 1000000.0;  // the adapter's 1e-6 mm grid
constexpr double kArcTolerance = 0.05;       // mm, rounding of the grown forbidden regions
// Work in microseconds on the machine it was measured on: a pair region costs a fixed part and
// a part per vertex of its piece sums, a difference a part per vertex in and out.
constexpr double kPairWork = 25;
constexpr double kPairVertexWork = 0.66;
constexpr double kDifferenceVertexWork = 0.14;

bool SamePaths(const TPathsD& A, const TPathsD& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TPathD& a, const TPathD& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TPointD& p, const TPointD& q) { return p.X == q.X && p.Y == q.Y; });
  });
}

// The union of Paths[First, Last), halves first: overlapping piece sums merged a few at a time
// leave far fewer crossing edges for each step than one union of all of them.
TPathsD UnionInHalves(const TPathsD& Paths, std::size_t First, std::size_t Last) {
  if (Last - First <= 8) return Union(TPathsD(Paths.begin() + First, Paths.begin() + Last), frNonZero, 6);
  const std::size_t middle = First + (Last - First) / 2;
  return Union(UnionInHalves(Paths, First, middle), UnionInHalves(Paths, middle, Last), frNonZero, 6);
}

TPathD Shifted(const TPathD& Path, const TPointD& By) {
  TPathD result;
  result.reserve(Path.size());
  for (const TPointD& p : Path) result.push_back(TPointD{p.X + By.X, p.Y + By.Y});
  return result;
}

// Turns Source about the origin by Degrees and shifts it by By, writing into Target's paths
// (resized, so a reused Target keeps its storage).
void TransformInto(const TPathsD& Source, double Degrees, const TPointD& By, TPathD* Target) {
  const bool turn = std::fabs(Degrees) >= 1e-12;
  const double radians = Degrees * std::numbers::pi / 180.0;
  const double c = turn ? std::cos(radians) : 1.0;
  const double s = turn ? std::sin(radians) : 0.0;
  for (const TPathD& path : Source) {
    TPathD& out = *Target++;
    out.resize(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
      const TPointD& p = path[i];
      if (turn) {
        out[i] = TPointD{p.X * c - p.Y * s + By.X, p.X * s + p.Y * c + By.Y};
      } else {
        out[i] = TPointD{p.X + By.X, p.Y + By.Y};
      }
    }
  }
}

// The part's outer contours (holes left out), each simplified on the integer grid the
// clipping library works on; contours left with fewer than three points are dropped.
TPathsD TemplateOutline(const TPolygonRegion& Geometry, double CandidateToleranceMM) {
  TPathsD outline;
  for (const TPolygonContour& contour : Geometry.Contours) {
    if (contour.Depth != 0) continue;
    TPathD simplified = ScalePathD(
        SimplifyPath(ScalePath(contour.Polygon.Points, kClipperScale), CandidateToleranceMM * kClipperScale, true),
        1.0 / kClipperScale);
    if (simplified.size() >= 3) outline.push_back(std::move(simplified));
  }
  return outline;
}

}  // namespace

TNestContactCache::TNestContactCache(const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                                     const TNestSettings& Settings, double CandidateToleranceMM) {
  RequireFinite(CandidateToleranceMM, "NFP aday toleransı");
  if (CandidateToleranceMM <= 0) throw EGeometryError("NFP aday toleransı pozitif olmalıdır.");
  FStep = Settings.RotationStep;
  FGap = ContactGap(Settings, CandidateToleranceMM);
  FTemplate.resize(Parts.size());
  FPieces.reserve(static_cast<std::size_t>(Shapes.OutlineCount()));
  // Outline ids count up in the order of the parts: a part with a new one is its first part.
  for (std::size_t p = 0; p < Parts.size(); ++p) {
    FTemplate[p] = Shapes.Outline(static_cast<std::int32_t>(p));
    if (FTemplate[p] == static_cast<std::int32_t>(FPieces.size()))
      FPieces.push_back(PartitionConvex(TemplateOutline(Parts[p].Geometry, CandidateToleranceMM)));
  }
}

const TPathsD& TNestContactCache::PairEntry(std::int32_t FixedPart, std::int32_t FixedAngle, std::int32_t MovingPart,
                                            std::int32_t MovingAngle, double& Rotation) {
  const auto turn = static_cast<std::int32_t>(std::ceil(360.0 / FStep));
  const bool exact = std::fabs(turn * FStep - 360.0) < 1e-8;  // the step divides the full turn
  std::int32_t delta = MovingAngle - FixedAngle;
  if (exact) delta = ((delta % turn) + turn) % turn;
  Rotation = FixedAngle * FStep;

  const TPairKey key{FTemplate[FixedPart], FTemplate[MovingPart], delta};
  if (const auto it = FCache.find(key); it != FCache.end()) {
    CheckSampledHit(key);
    return it->second;
  }

  // The reversed pair's region, turned by this pair's relative angle and reflected through
  // the origin, is this pair's region.
  std::int32_t reverse = -delta;
  if (exact) reverse = ((reverse % turn) + turn) % turn;
  const TPairKey reversed{key.Moving, key.Fixed, reverse};
  if (const auto it = FCache.find(reversed); it != FCache.end()) {
    CheckSampledHit(reversed);
    Rotation += delta * FStep + 180.0;
    return it->second;
  }

  std::size_t summed = 0;
  TPathsD region = PairRegion(key, summed);
  FWork += kPairWork + kPairVertexWork * static_cast<double>(summed);
  return FCache.emplace(key, std::move(region)).first->second;
}

TPathsD TNestContactCache::PairRegion(const TPairKey& Key, std::size_t& Summed) const {
  const TPathsD& fixed = FPieces[static_cast<std::size_t>(Key.Fixed)];
  const TPathsD& moving = FPieces[static_cast<std::size_t>(Key.Moving)];
  const double radians = Key.Delta * FStep * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);

  // Each moving piece turned by the relative angle and reflected through the origin.
  TPathsD negs(moving.size());
  std::vector<char> neg_convex(moving.size());
  for (std::size_t j = 0; j < moving.size(); ++j) {
    negs[j].reserve(moving[j].size());
    for (const TPointD& p : moving[j]) negs[j].push_back(TPointD{-p.X * c + p.Y * s, -p.X * s - p.Y * c});
    neg_convex[j] = ConvexPath(negs[j]);
  }

  TPathsD sums;
  sums.reserve(fixed.size() * moving.size());
  for (const TPathD& a : fixed) {
    if (a.empty()) continue;
    const bool a_convex = ConvexPath(a);
    for (std::size_t j = 0; j < negs.size(); ++j) {
      const TPathD& neg = negs[j];
      if (neg.empty()) continue;
      if (a_convex && neg_convex[j]) {
        sums.push_back(SumConvex(a, neg));
        continue;
      }
      // The general sum is a swept band around A; the two shifted copies fill its interior.
      TPathsD band = MinkowskiSum(neg, a, true, 6);
      for (TPathD& path : band) sums.push_back(std::move(path));
      sums.push_back(Shifted(a, neg[0]));
      sums.push_back(Shifted(neg, a[0]));
    }
  }
  Summed = 0;
  for (const TPathD& path : sums) Summed += path.size();
  return InflatePaths(UnionInHalves(sums, 0, sums.size()), FGap, jtRound, etPolygon, 2.0, 6, kArcTolerance);
}

std::string TNestContactCache::EntryMismatch(const TPairKey& Key) const {
  const std::string pair = "pair of templates " + std::to_string(Key.Fixed) + " and " + std::to_string(Key.Moving) +
                           " at relative angle index " + std::to_string(Key.Delta);
  const auto entry = FCache.find(Key);
  if (entry == FCache.end()) return pair + ": no cached entry";
  std::size_t summed = 0;
  const TPathsD fresh = PairRegion(Key, summed);
  if (SamePaths(fresh, entry->second)) return {};
  std::size_t cached_points = 0, fresh_points = 0;
  for (const TPathD& path : entry->second) cached_points += path.size();
  for (const TPathD& path : fresh) fresh_points += path.size();
  return pair + ": the cached region (" + std::to_string(entry->second.size()) + " paths, " +
         std::to_string(cached_points) + " points) differs from a fresh computation (" + std::to_string(fresh.size()) +
         " paths, " + std::to_string(fresh_points) + " points)";
}

void TNestContactCache::CheckSampledHit(const TPairKey& Key) {
  if constexpr (nest_detail::kDebugChecks) {
    if (++FHits % kCheckedHitPeriod != 0) return;
    if (const std::string mismatch = EntryMismatch(Key); !mismatch.empty())
      nest_detail::DebugCheckFailed("contact cache", mismatch);
  }
}

const TPathsD& TNestContactCache::PairPaths(std::int32_t FixedPart, std::int32_t FixedAngle, std::int32_t MovingPart,
                                            std::int32_t MovingAngle) {
  double rotation = 0;
  const TPathsD& entry = PairEntry(FixedPart, FixedAngle, MovingPart, MovingAngle, rotation);
  if (std::fabs(rotation) < 1e-12) return entry;
  FRotated.resize(entry.size());
  TransformInto(entry, rotation, TPointD{0, 0}, FRotated.data());
  return FRotated;
}

template <typename EachPlacement>
std::vector<TPointD> TNestContactCache::FreeVertices(std::int32_t PartIndex, std::int32_t AngleIndex, bool AnyPlaced,
                                                     EachPlacement Each, const TBoundsD& Bounds,
                                                     const TNestSettings& Settings, const TNestCancel& Expired,
                                                     const TBoundsD& Window) {
  std::vector<TPointD> result;
  // Feasible translations of the moving part's origin.
  const double border = FlattenedBorder(Settings);
  const double x1 = std::max(border, Window.MinX) - Bounds.MinX;
  const double x2 = std::min(Settings.SheetWidth - border - Bounds.MaxX, Window.MaxX - Bounds.MinX);
  const double y1 = std::max(border, Window.MinY) - Bounds.MinY;
  const double y2 = std::min(Settings.SheetHeight - border - Bounds.MaxY, Window.MaxY - Bounds.MinY);
  if (x1 > x2 || y1 > y2) return result;

  TPathsD forbidden;
  Each([&](const TNestPlacement& placement) {
    if (Expired && Expired()) return false;
    const auto fixed_angle = static_cast<std::int32_t>(std::nearbyint(placement.Angle / FStep));
    double rotation = 0;
    const TPathsD& entry = PairEntry(placement.PartIndex, fixed_angle, PartIndex, AngleIndex, rotation);
    const std::size_t first = forbidden.size();
    forbidden.resize(first + entry.size());
    TransformInto(entry, rotation, placement.Translation, forbidden.data() + first);
    for (const TPathD& path : entry) FWork += kDifferenceVertexWork * static_cast<double>(path.size());
    return true;
  });
  // The deadline struck before any placed part was taken into account.
  if (AnyPlaced && forbidden.empty()) return result;

  const TPathsD sheet{TPathD{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}};
  const TPathsD free = Difference(sheet, forbidden, frNonZero, 6);
  std::size_t count = 0;
  for (const TPathD& path : free) count += path.size();
  FWork += kDifferenceVertexWork * static_cast<double>(count);
  result.reserve(count);
  for (const TPathD& path : free) {
    for (const TPointD& p : path) result.push_back(TPointD{p.X + Bounds.MinX, p.Y + Bounds.MinY});
  }
  return result;
}

std::vector<TPointD> TNestContactCache::Candidates(std::int32_t PartIndex, std::int32_t AngleIndex,
                                                   const std::vector<TNestPlacement>& Placed, const TBoundsD& Bounds,
                                                   const TNestSettings& Settings, const TNestCancel& Expired) {
  const auto each = [&](const auto& visit) {
    for (const TNestPlacement& placement : Placed)
      if (!visit(placement)) return;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  return FreeVertices(PartIndex, AngleIndex, !Placed.empty(), each, Bounds, Settings, Expired,
                      TBoundsD{-infinity, -infinity, infinity, infinity, true});
}

std::vector<TPointD> TNestContactCache::Candidates(std::int32_t PartIndex, std::int32_t AngleIndex,
                                                   const std::vector<TNestPlacement>& Placed,
                                                   const std::vector<std::int32_t>& Near, const TBoundsD& Bounds,
                                                   const TNestSettings& Settings, const TNestCancel& Expired,
                                                   const TBoundsD& Window) {
  const auto each = [&](const auto& visit) {
    for (const std::int32_t i : Near)
      if (!visit(Placed[i])) return;
  };
  return FreeVertices(PartIndex, AngleIndex, !Near.empty(), each, Bounds, Settings, Expired, Window);
}

}  // namespace lumar

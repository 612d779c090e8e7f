#pragma once

// How badly two colliding parts overlap, and how much the improvement phase cares about each
// colliding pair. The exact collision test decides whether two parts collide; this measure
// only ranks collisions, so the search can move parts towards smaller overlaps.

#include <cstdint>
#include <limits>
#include <vector>

#include "nesting/internal/uNestPoles.h"

namespace lumar {

// Poles packed for the measure's inner loop: centres and radii in single precision, in the
// shape's own frame. The measure only ranks overlaps, so floats lose nothing that matters.
struct TPoleSet {
  std::vector<float> X, Y, R;
};

// What the measure needs of one part at one rotation.
struct TOverlapShape {
  const TPoleSet* Poles = nullptr;
  double HullArea = 0;                        // mm², of the part's outline
  double Diameter = 0;                        // mm, larger side of the part's bounds
};

// An area-like measure (mm²) of the overlap of A at TA and B at TB, for parts that the exact
// test found colliding at Gap. Each pair of poles adds its penetration depth (radii grown by
// half the gap each) times the smaller radius; depths below a small epsilon decay smoothly
// instead of vanishing, so the measure is positive for every colliding pair and still falls
// as the parts move apart. Scaled by the parts' sizes, so large parts weigh more.
// Limit: once the measure is sure to exceed it, it stops and answers infinity.
double OverlapMeasure(const TOverlapShape& A, const TPointD& TA, const TOverlapShape& B, const TPointD& TB, double Gap,
                      double Limit = std::numeric_limits<double>::infinity());

// Whether two of the few largest poles of A and of B (B's poles moved by DX, DY into A's
// frame) overlap: both discs lie in material, so the parts overlap for sure, at any gap. The
// margin covers the poles' single precision. Most positions a search tries overlap a
// neighbour deeply; this tells those apart without walking any edges.
bool PolesOverlap(const TPoleSet& A, const TPoleSet& B, float DX, float DY);

// At most this many poles per shape take part in the measure.
inline constexpr std::size_t MaxMeasuredPoles = 16;

// Guided local search weights of colliding pairs: a pair that keeps colliding weighs more in
// each round, so the search eventually prefers to move it apart. Sparse: a pair has a weight
// above 1 only while it collides or has recently collided.
class TPairWeights {
 public:
  double Weight(std::int32_t A, std::int32_t B) const {
    if (FCount == 0) return 1;
    const std::uint64_t key = Key(A, B);
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & FMask) {
      const TEntry& entry = FEntries[slot];
      if (entry.Key == key) return entry.Weight;
      if (entry.Key == kEmpty) return 1;
    }
  }

  // One round: every colliding pair (A, B, overlap) grows by 1.2 .. 2 times, the more the
  // closer its overlap is to the largest; every other weight decays by 0.95 towards 1.
  struct TCollision {
    std::int32_t A;
    std::int32_t B;
    double Overlap;
  };
  void Update(const std::vector<TCollision>& Collisions);
  void Clear();
  std::size_t Size() const { return FCount; }

 private:
  // An open-addressing table: Weight is asked for every neighbour of every pose the search
  // tries, so it is one multiplication and a probe or two.
  struct TEntry {
    std::uint64_t Key;
    double Weight;
  };
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};  // no pair of item ids gives it

  static std::uint64_t Key(std::int32_t A, std::int32_t B) {
    const auto lo = static_cast<std::uint32_t>(A < B ? A : B);
    const auto hi = static_cast<std::uint32_t>(A < B ? B : A);
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
  }
  std::size_t Slot(std::uint64_t Key) const {
    return static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> FShift) & FMask;
  }
  // The weight of the pair, inserted at 1 when absent.
  double& At(std::uint64_t Key);
  void Resize(std::size_t Capacity);

  std::vector<TEntry> FEntries;
  std::vector<TEntry> FKept;  // scratch of Update
  std::size_t FMask = 0;
  int FShift = 63;
  std::size_t FCount = 0;
};

}  // namespace lumar

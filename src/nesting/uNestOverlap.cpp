#include "nesting/internal/uNestOverlap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace lumar {

namespace {

constexpr double kEpsilonShare = 0.01;  // of the larger part's diameter
constexpr double kGrowthMin = 1.2;
constexpr double kGrowthMax = 2.0;
constexpr double kDecay = 0.95;
constexpr std::size_t kQuickPoles = 4;  // of each shape, the largest

}  // namespace

bool PolesOverlap(const TPoleSet& A, const TPoleSet& B, float DX, float DY) {
  const std::size_t na = std::min(A.X.size(), kQuickPoles);
  const std::size_t nb = std::min(B.X.size(), kQuickPoles);
  for (std::size_t i = 0; i < na; ++i) {
    for (std::size_t j = 0; j < nb; ++j) {
      const float ex = B.X[j] + DX - A.X[i];
      const float ey = B.Y[j] + DY - A.Y[i];
      const float reach = (A.R[i] + B.R[j]) * 0.999f;
      if (ex * ex + ey * ey < reach * reach) return true;
    }
  }
  return false;
}

namespace {

// The measure's sum over pole pairs, A's poles moved by -(DX, DY) into B's frame, or infinity
// once it passes SumLimit. Inlined into each of the versions below: the arithmetic is the same
// whichever instructions run it, and so is every result.
[[gnu::always_inline]] inline double PoleSum(const TPoleSet& a, const TPoleSet& b, float dx, float dy, float half_gap,
                                             float eps, double sum_limit) {
  const float eps2 = eps * eps;
  const std::size_t na = std::min(a.X.size(), MaxMeasuredPoles);
  const std::size_t nb = std::min(b.X.size(), MaxMeasuredPoles);
  float terms[MaxMeasuredPoles];
  double sum = 0;
  for (std::size_t i = 0; i < na; ++i) {
    const float ax = a.X[i] - dx;
    const float ay = a.Y[i] - dy;
    const float ra = a.R[i] + half_gap;
    // No dependency between the terms: this loop runs four (or eight) poles at a time.
    for (std::size_t j = 0; j < nb; ++j) {
      const float ex = b.X[j] - ax;
      const float ey = b.Y[j] - ay;
      const float rb = b.R[j] + half_gap;
      const float depth = ra + rb - std::sqrt(ex * ex + ey * ey);
      // Both branches computed, so the loop has none; the unused quotient may be infinite.
      const float decay = eps2 / (2 * eps - depth);
      const float decayed = depth >= eps ? depth : decay;
      terms[j] = decayed * std::min(ra, rb);
    }
    for (std::size_t j = 0; j < nb; ++j) sum += terms[j];
    if (sum > sum_limit) return std::numeric_limits<double>::infinity();
  }
  return sum;
}

double PoleSumPortable(const TPoleSet& a, const TPoleSet& b, float dx, float dy, float half_gap, float eps,
                       double sum_limit) {
  return PoleSum(a, b, dx, dy, half_gap, eps, sum_limit);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight poles at a time where the processor has AVX2. The build leaves out FMA, so no
// multiply and add is fused: the terms are rounded exactly as in the portable version, and
// the sum runs in the same order.
[[gnu::target("avx2")]] double PoleSumWide(const TPoleSet& a, const TPoleSet& b, float dx, float dy, float half_gap,
                                           float eps, double sum_limit) {
  return PoleSum(a, b, dx, dy, half_gap, eps, sum_limit);
}

const auto kPoleSum = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &PoleSumWide : &PoleSumPortable;
}();
#else
constexpr auto kPoleSum = &PoleSumPortable;
#endif

}  // namespace

double OverlapMeasure(const TOverlapShape& A, const TPointD& TA, const TOverlapShape& B, const TPointD& TB, double Gap,
                      double Limit) {
  const double epsilon = std::max(kEpsilonShare * std::max(A.Diameter, B.Diameter), 1e-9);
  const double size = std::max(std::sqrt(std::sqrt(A.HullArea) * std::sqrt(B.HullArea)), epsilon);
  // The sum of terms past which the measure exceeds Limit.
  const double quotient = Limit / size;
  const double sum_limit = (quotient * quotient - epsilon * epsilon) / std::numbers::pi;
  // B's poles stay in B's frame; A's are moved into it. Parts that collide are close, so the
  // offset is small and single precision keeps it well.
  const double sum = kPoleSum(*A.Poles, *B.Poles, static_cast<float>(TB.X - TA.X), static_cast<float>(TB.Y - TA.Y),
                              static_cast<float>(Gap / 2), static_cast<float>(epsilon), sum_limit);
  if (sum == std::numeric_limits<double>::infinity()) return sum;
  return std::sqrt(std::numbers::pi * sum + epsilon * epsilon) * size;
}

void TPairWeights::Resize(std::size_t Capacity) {
  FEntries.assign(Capacity, TEntry{kEmpty, 0});
  FMask = Capacity - 1;
  FShift = 64 - std::countr_zero(Capacity);
  FCount = 0;
}

double& TPairWeights::At(std::uint64_t Key) {
  // At most half full, so probes stay short and an empty slot always ends them.
  if (2 * (FCount + 1) > FEntries.size()) {
    FKept.clear();
    for (const TEntry& entry : FEntries)
      if (entry.Key != kEmpty) FKept.push_back(entry);
    Resize(std::max<std::size_t>(64, 2 * FEntries.size()));
    for (const TEntry& entry : FKept) At(entry.Key) = entry.Weight;
  }
  std::size_t slot = Slot(Key);
  while (FEntries[slot].Key != Key && FEntries[slot].Key != kEmpty) slot = (slot + 1) & FMask;
  TEntry& entry = FEntries[slot];
  if (entry.Key == kEmpty) {
    entry = TEntry{Key, 1.0};
    ++FCount;
  }
  return entry.Weight;
}

void TPairWeights::Clear() {
  if (FCount == 0) return;
  std::fill(FEntries.begin(), FEntries.end(), TEntry{kEmpty, 0});
  FCount = 0;
}

void TPairWeights::Update(const std::vector<TCollision>& Collisions) {
  double largest = 0;
  for (const TCollision& c : Collisions) largest = std::max(largest, c.Overlap);
  // Colliding pairs grow by their factor over the decay that follows, so they end the round
  // grown, and every other pair ends it decayed.
  for (const TCollision& c : Collisions) {
    const double growth = kGrowthMin + (kGrowthMax - kGrowthMin) * (largest > 0 ? c.Overlap / largest : 1);
    double& weight = At(Key(c.A, c.B));
    weight = weight * growth / kDecay;
  }
  // Weights back at 1 leave the table; the others are put in again.
  FKept.clear();
  for (const TEntry& entry : FEntries) {
    if (entry.Key == kEmpty) continue;
    const double weight = entry.Weight * kDecay;
    if (weight > 1) FKept.push_back(TEntry{entry.Key, weight});
  }
  Clear();
  for (const TEntry& entry : FKept) At(entry.Key) = entry.Weight;
}

}  // namespace lumar

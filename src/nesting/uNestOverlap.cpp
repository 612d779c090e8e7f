#include "nesting/internal/uNestOverlap.h"

#include <algorithm>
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

double OverlapMeasure(const TOverlapShape& A, const TPointD& TA, const TOverlapShape& B, const TPointD& TB, double Gap,
                      double Limit) {
  const double epsilon = std::max(kEpsilonShare * std::max(A.Diameter, B.Diameter), 1e-9);
  const double size = std::max(std::sqrt(std::sqrt(A.HullArea) * std::sqrt(B.HullArea)), epsilon);
  // The sum of terms past which the measure exceeds Limit.
  const double quotient = Limit / size;
  const double sum_limit = (quotient * quotient - epsilon * epsilon) / std::numbers::pi;
  const auto eps = static_cast<float>(epsilon);
  const float eps2 = eps * eps;
  const auto half_gap = static_cast<float>(Gap / 2);
  // B's poles stay in B's frame; A's are moved into it. Parts that collide are close, so the
  // offset is small and single precision keeps it well.
  const auto dx = static_cast<float>(TB.X - TA.X);
  const auto dy = static_cast<float>(TB.Y - TA.Y);
  const TPoleSet& a = *A.Poles;
  const TPoleSet& b = *B.Poles;
  const std::size_t na = std::min(a.X.size(), MaxMeasuredPoles);
  const std::size_t nb = std::min(b.X.size(), MaxMeasuredPoles);
  float terms[MaxMeasuredPoles];
  double sum = 0;
  for (std::size_t i = 0; i < na; ++i) {
    const float ax = a.X[i] - dx;
    const float ay = a.Y[i] - dy;
    const float ra = a.R[i] + half_gap;
    // No dependency between the terms: this loop runs four poles at a time.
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
  return std::sqrt(std::numbers::pi * sum + epsilon * epsilon) * size;
}

void TPairWeights::Update(const std::vector<TCollision>& Collisions) {
  double largest = 0;
  for (const TCollision& c : Collisions) largest = std::max(largest, c.Overlap);
  // Colliding pairs grow by their factor over the decay that follows, so they end the round
  // grown, and every other pair ends it decayed.
  for (const TCollision& c : Collisions) {
    const double growth = kGrowthMin + (kGrowthMax - kGrowthMin) * (largest > 0 ? c.Overlap / largest : 1);
    double& weight = FWeights.try_emplace(Key(c.A, c.B), 1.0).first->second;
    weight = weight * growth / kDecay;
  }
  for (auto it = FWeights.begin(); it != FWeights.end();) {
    it->second *= kDecay;
    if (it->second <= 1) {
      it = FWeights.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace lumar

#include "nesting/uNestOverlap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumar {

namespace {

constexpr double kEpsilonShare = 0.01;  // of the larger part's diameter
constexpr double kGrowthMin = 1.2;
constexpr double kGrowthMax = 2.0;
constexpr double kDecay = 0.95;

}  // namespace

double OverlapMeasure(const TOverlapShape& A, const TPointD& TA, const TOverlapShape& B, const TPointD& TB, double Gap) {
  const double epsilon = std::max(kEpsilonShare * std::max(A.Diameter, B.Diameter), 1e-9);
  const double half_gap = Gap / 2;
  const double dx = TB.X - TA.X;
  const double dy = TB.Y - TA.Y;
  double sum = 0;
  for (const TPole& a : *A.Poles) {
    const double ra = a.Radius + half_gap;
    for (const TPole& b : *B.Poles) {
      const double rb = b.Radius + half_gap;
      const double ex = b.Center.X + dx - a.Center.X;
      const double ey = b.Center.Y + dy - a.Center.Y;
      const double depth = ra + rb - std::sqrt(ex * ex + ey * ey);
      const double decayed = depth >= epsilon ? depth : epsilon * epsilon / (2 * epsilon - depth);
      sum += decayed * std::min(ra, rb);
    }
  }
  const double size = std::sqrt(std::sqrt(A.HullArea) * std::sqrt(B.HullArea));
  return std::sqrt(std::numbers::pi * sum + epsilon * epsilon) * std::max(size, epsilon);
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

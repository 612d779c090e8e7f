#pragma once

// What each variant of the placement pass does differently: the measure its parts are sorted
// by (largest first) and where it looks for positions near the placed parts.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "nesting/internal/uNestPass.h"

namespace lumar::nest_detail {

enum class TSortMeasure : std::uint8_t {
  Area,     // gross area (holes filled) when parts may go into holes, so a frame comes before
            // what could fill it; net area otherwise
  NetArea,  // net area
  BoxArea,  // area of the bounds
};

struct TVariantRule {
  TPassVariant Variant;
  TSortMeasure Measure;
  // Part i's measure is multiplied by ((37·i + 19·Salt) mod 101) · Span / 100 + Base: a fixed
  // shuffle of parts of about the same size, different for each salt.
  int Salt;
  double Span;
  double Base;
  // Positions from the contact cache, and the whole budget for any part; otherwise vertex
  // contacts and a grid, each part's detail search under a small budget.
  bool UsesContacts;

  double Shuffle(std::size_t part) const {
    return ((37 * static_cast<long long>(part) + 19 * Salt) % 101) * Span / 100 + Base;
  }
};

// In the order of TPassVariant.
inline constexpr TVariantRule kVariantRules[] = {
    {TPassVariant::Fast, TSortMeasure::Area, 0, 0, 1, false},
    {TPassVariant::ContactsByArea, TSortMeasure::NetArea, 4, 0.5, 0.75, true},  // × 0.75 … 1.25
    {TPassVariant::ContactsByBox, TSortMeasure::BoxArea, 6, 0.2, 0.9, true},    // × 0.9 … 1.1
};

constexpr bool VariantRulesInOrder() {
  for (std::size_t i = 0; i < std::size(kVariantRules); ++i)
    if (static_cast<std::size_t>(kVariantRules[i].Variant) != i) return false;
  return true;
}
static_assert(VariantRulesInOrder());

inline const TVariantRule& VariantRule(TPassVariant Variant) { return kVariantRules[static_cast<std::size_t>(Variant)]; }

}  // namespace lumar::nest_detail

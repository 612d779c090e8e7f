#pragma once

// A small seeded generator whose numbers are the same with every compiler and standard
// library (the standard distributions are not), so a seed gives the same layout everywhere.
// xoshiro256** seeded through splitmix64; doubles from the top 53 bits.

#include <cstdint>

namespace lumar {

class TNestRandom {
 public:
  explicit TNestRandom(std::uint64_t Seed) {
    for (std::uint64_t& word : FState) word = SplitMix(Seed);
  }

  // A generator for stream Stream of Seed: derived streams do not overlap in practice.
  static TNestRandom Derived(std::uint64_t Seed, std::uint64_t Stream) {
    std::uint64_t mixed = Seed ^ (0x9E3779B97F4A7C15ull * (Stream + 1));
    return TNestRandom(SplitMix(mixed));
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(FState[1] * 5, 7) * 9;
    const std::uint64_t t = FState[1] << 17;
    FState[2] ^= FState[0];
    FState[3] ^= FState[1];
    FState[1] ^= FState[2];
    FState[0] ^= FState[3];
    FState[2] ^= t;
    FState[3] = Rotl(FState[3], 45);
    return result;
  }

  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [Low, High]; Low when the range is empty.
  double Between(double Low, double High) { return High > Low ? Low + (High - Low) * Unit() : Low; }
  // Uniform in 0 .. Count - 1; Count must be positive.
  std::uint32_t Below(std::uint32_t Count) {
    return static_cast<std::uint32_t>(((Next() >> 32) * Count) >> 32);
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::uint64_t FState[4];
};

}  // namespace lumar

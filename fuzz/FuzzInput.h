/*
 * Reads a byte buffer front to back through one position that all draws share, so what a call
 * returns depends on the calls made before it. Larger shapes are built from the smaller draws. The
 * buffer is borrowed and must outlive the reader.
 */
#pragma once

// Turns fuzzer bytes into geometry: doubles drawn from a small set of interesting values and
// from raw bit patterns, so inputs reach NaN, infinities, huge and tiny coordinates.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/uNestTypes.h"

namespace lumar::fuzz {

class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

  bool Empty() const { return FPos >= FSize; }

  // Past the end it yields 0 without moving, so a Double() drawn from exhausted input takes case 0
  // and is NaN.
  std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }

  double Double() {
    const std::uint8_t kind = Byte();
    switch (kind % 8) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return (kind & 8) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      case 2: {
        double value = 0;
        std::uint8_t bytes[8];
        for (auto& b : bytes) b = Byte();
        std::memcpy(&value, bytes, sizeof value);
        return value;
      }
      case 3: return (Byte() - 128) * 1e-7;
      // Remainders 4 to 7 give a multiple of 1/64 from -512 to 511.984375, which a double holds
      // exactly.
      default: return (static_cast<std::int16_t>(Byte() << 8 | Byte())) / 64.0;
    }
  }

  TPointD Point() { return TPointD{Double(), Double()}; }

  TPolygonD Polygon(std::size_t max_points) {
    TPolygonD p;
    p.Closed = (Byte() % 16) != 0;
    const std::size_t n = Byte() % (max_points + 1);
    // The Empty() check keeps exhausted input from padding the list with NaN points, so fewer than
    // n may be added.
    for (std::size_t i = 0; i < n && !Empty(); ++i) p.Points.push_back(Point());
    return p;
  }

  std::vector<TPolygonD> Polygons(std::size_t max_count, std::size_t max_points) {
    std::vector<TPolygonD> list;
    const std::size_t n = Byte() % (max_count + 1);
    for (std::size_t i = 0; i < n && !Empty(); ++i) list.push_back(Polygon(max_points));
    return list;
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

}  // namespace lumar::fuzz

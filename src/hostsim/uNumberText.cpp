#include "hostsim/uNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumar::hostsim {
namespace {

// Multiplies Value by 5^Count; false when the product would pass Limit.
bool TimesPowerOfFive(std::uint64_t& Value, int Count, std::uint64_t Limit) {
  for (int i = 0; i < Count; ++i) {
    if (Value > Limit / 5) return false;
    Value *= 5;
  }
  return true;
}

// Whether Value (positive, finite) lies exactly halfway between Digits × 10^Exponent and the
// next number of as many digits: 2 × Value = (2 × Digits + 1) × 10^Exponent.
bool IsExactlyHalfwayAbove(double Value, std::uint64_t Digits, int Exponent) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &Value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
  int power = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t(1) << 52;
    power = biased - 1075;
  }
  while ((mantissa & 1) == 0) {  // Value = mantissa × 2^power, mantissa odd
    mantissa >>= 1;
    ++power;
  }
  // Both sides odd apart from their powers of two, so those powers must match and the odd
  // parts must be equal: mantissa × 2^(power + 1) = odd × 2^Exponent × 5^Exponent.
  const std::uint64_t odd = 2 * Digits + 1;
  if (Exponent >= 0) {
    std::uint64_t scaled = odd;
    return power + 1 == Exponent && TimesPowerOfFive(scaled, Exponent, mantissa) && scaled == mantissa;
  }
  std::uint64_t scaled = mantissa;
  return power + 1 == Exponent && TimesPowerOfFive(scaled, -Exponent, odd) && scaled == odd;
}

}  // namespace

std::size_t WriteNumberText(char* Out, double Value) {
  char* out = Out;
  const auto literal = [&](const char* Text) {
    const std::size_t length = std::strlen(Text);
    std::memcpy(out, Text, length);
    return static_cast<std::size_t>(out + length - Out);
  };
  if (std::isnan(Value)) return literal("NaN");
  if (Value == 0) return literal("0");
  if (Value < 0) {
    *out++ = '-';
    Value = -Value;
  }
  if (std::isinf(Value)) return literal("Infinity");

  // Shortest digits that read back as Value, in scientific form: d[.ddd]e±x.
  char scientific[kNumberTextCapacity];
  const auto written = std::to_chars(scientific, scientific + sizeof scientific, Value, std::chars_format::scientific);
  char digits[20];
  int count = 0;
  const char* at = scientific;
  for (; *at != 'e'; ++at) {
    if (*at != '.') digits[count++] = *at;
  }
  int exponent = 0;
  std::from_chars(at + (at[1] == '+' ? 2 : 1), written.ptr, exponent);

  // to_chars settles an exact tie on the even last digit, Duktape on the upper one. The
  // digit is even, so adding one carries nowhere.
  if ((digits[count - 1] - '0') % 2 == 0) {
    std::uint64_t number = 0;
    for (int i = 0; i < count; ++i) number = number * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    if (IsExactlyHalfwayAbove(Value, number, exponent + 1 - count)) ++digits[count - 1];
  }

  // Value = 0.digits × 10^point.
  const int point = exponent + 1;
  const auto put = [&](const char* From, int Length) {
    std::memcpy(out, From, static_cast<std::size_t>(Length));
    out += Length;
  };
  if (count <= point && point <= 21) {
    put(digits, count);
    std::memset(out, '0', static_cast<std::size_t>(point - count));
    out += point - count;
  } else if (0 < point && point <= 21) {
    put(digits, point);
    *out++ = '.';
    put(digits + point, count - point);
  } else if (-6 < point && point <= 0) {
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(-point));
    out += -point;
    put(digits, count);
  } else {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      put(digits + 1, count - 1);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    out = std::to_chars(out, out + 4, exponent < 0 ? -exponent : exponent).ptr;
  }
  return static_cast<std::size_t>(out - Out);
}

std::string NumberText(double Value) {
  char text[kNumberTextCapacity];
  return std::string(text, WriteNumberText(text, Value));
}

}  // namespace lumar::hostsim

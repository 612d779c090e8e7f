#pragma once

// Numbers as the simulated host's script engine writes them, produced natively.
//
// Duktape turns a double into text with Dragon4 on big integers, some microseconds a number,
// which made reading and writing documents of thousands of parts slow where a real host is
// not. NumberText gives the same characters from the shortest round-trip digits of
// std::to_chars, laid out as ECMAScript's Number::toString does: plain digits for decimal
// exponents from -6 to 20, otherwise one digit, a fraction when there is one and "e+N" or
// "e-N"; "-0" as "0"; "NaN", "Infinity", "-Infinity". Where two shortest digit strings lie
// exactly equally close, Duktape takes the upper one (ECMAScript asks for the even one), and
// so does this, so the two conversions inside one heap agree character for character. The
// one exception is Duktape's own error: at some powers of two it writes digits that read back
// as the neighbouring number; NumberText always reads back as the number it was given.

#include <cstddef>
#include <string>

namespace lumar::hostsim {

// Room WriteNumberText needs: sign, 17 digits, point, "e-324" and a terminator, rounded up.
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes the text of Value to Out (at least kNumberTextCapacity bytes, not terminated);
// returns its length.
std::size_t WriteNumberText(char* Out, double Value);

std::string NumberText(double Value);

}  // namespace lumar::hostsim

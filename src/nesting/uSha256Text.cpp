/*
 * Writes each byte as two lower-case hex digits, high half first: 58 becomes "3a"; zero length
 * gives an empty string.
 */
#include "nesting/internal/uSha256.h"

namespace lumar {

std::string HexText(const unsigned char* Bytes, unsigned Length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(2 * Length, '0');
  for (unsigned i = 0; i < Length; ++i) {
    hex[2 * i] = kHex[Bytes[i] >> 4];
    hex[2 * i + 1] = kHex[Bytes[i] & 15];
  }
  return hex;
}

}  // namespace lumar

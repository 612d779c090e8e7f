#pragma once

#include <string>

namespace lumar {

// Lower-case hexadecimal SHA-256 (64 characters) of Text's bytes: OpenSSL's, or on Windows
// the system's own (BCrypt). Raises Exception when the digest cannot be computed.
std::string Sha256Hex(const std::string& Text);

// The lower-case hexadecimal text of a digest.
std::string HexText(const unsigned char* Bytes, unsigned Length);

}  // namespace lumar
